/*
 * Builds the synthetic docker run commands and README text in memory, each sized by a byte target
 * or an option count. Output depends on the arguments alone, so equal arguments give equal text.
 * The two append helpers write one numbered unit to the end of the caller's string; the public
 * functions put an opening before those units, decide when to stop, and close a command with its
 * image. Nothing is shared between calls except constants.
 */
#include "command_text.h"

namespace bench {

namespace {

constexpr std::string_view prefix = "docker run -d \\\n";
constexpr std::string_view image = "  nginx:1.25-alpine nginx -g 'daemon off;'\n";

// Each line ends in a backslash and line feed, so the command stays open and the caller must
// append the image after the last block.
void append_block(std::string& out, const std::string& n)
{
    out.append("  --name web-").append(n).append(" \\\n");
    out.append("  -p ").append(n).append(":80 \\\n");
    out.append("  --publish=127.0.0.1:").append(n).append(":443/tcp \\\n");
    out.append("  -v /srv/app-").append(n).append("/data:/var/lib/app:ro \\\n");
    out.append("  --volume \"/home/user/My Documents/").append(n).append(":/docs\" \\\n");
    out.append("  -e 'GREETING=hello world ").append(n).append("' \\\n");
    out.append("  --env \"PATH_").append(n).append("=/usr/local/bin:/usr/bin\" \\\n");
    out.append("  --log-opt max-size-").append(n).append("=10m \\\n");
    // These last two lines take no number, so they are the same in each block even in the Distinct
    // text.
    out.append("  --restart unless-stopped \\\n");
    out.append("  --health-cmd \"curl -fsS http://localhost/ || exit 1\" -it --rm=false \\\n");
}

// Opens and closes its own fences, so sections can follow one another. The number ties the prose,
// the bash block, the YAML and the terminal output of a section to one port.
void append_section(std::string& out, const std::string& n)
{
    out.append("## Service ").append(n).append("\n\n");
    out.append("Here's how to start the service (it's quick). Don't skip the `--restart` flag;\n");
    out.append("then run `docker run -d -p ").append(n).append(":80 nginx:1.25` and open http://localhost:");
    out.append(n).append(" in your browser.\n\n**Start it:**\n\n```bash title=\"start.sh\"\n");
    out.append("docker run -d --name web-").append(n).append(" \\\n");
    out.append("  -p ").append(n).append(":80 \\\n");
    out.append("  -v /srv/app-").append(n).append(":/data \\\n");
    out.append("  -e 'GREETING=hello ").append(n).append("' \\\n");
    out.append("  --restart unless-stopped \\\n  nginx:1.25\n```\n\n");
    out.append("A Compose file does the same:\n\n```yaml\nservices:\n  web:\n    image: nginx:1.25\n");
    out.append("    ports:\n      - \"").append(n).append(":80\"\n```\n\n");
    out.append("```console\n$ docker ps\nCONTAINER ID   IMAGE        COMMAND   STATUS   PORTS\n");
    out.append("a1b2c3d4e5f6   nginx:1.25   \"nginx\"   Up       0.0.0.0:").append(n).append("->80/tcp\n```\n\n");
    out.append("### Parameters\n\nThe options are the usual ones; each is explained below (with its default):\n\n");
    out.append("- `-p ").append(n).append(":80`: the web page's port, published on the host's port ").append(n);
    out.append(".\n- `-v /srv/app-").append(n).append(":/data`: where the data lives, so that it survives updates.\n");
    out.append("- `-e GREETING=hello`: what the page says; quote it if it holds blanks (\"hello world\").\n");
    out.append("- `--restart unless-stopped`: start it again after a reboot, unless you've stopped it.\n\n");
    out.append("| Variable | Meaning | Default |\n|---|---|---|\n| `GREETING` | the page's text | `hello` |\n");
    out.append("| `TZ` | the time zone, such as `Europe/Sofia` | `UTC` |\n\n");
    out.append("> **Note:** the container runs as root (don't expose it to the internet as it is).\n\n");
    out.append("1. Pull it: `docker pull nginx:1.25`\n");
    out.append("2. Read the logs (they're short): `docker logs web-").append(n).append("`\n\n");
}

} // namespace

std::string realistic_command(std::size_t bytes, Values values)
{
    std::string out;
    // The loop can overshoot by less than one block, which is under 400 bytes with five-digit
    // numbers, so the extra room avoids a reallocation.
    out.reserve(bytes + 1024);
    out.append(prefix);
    std::size_t counter = 0;
    // Counts the image before it is appended. For 1000 bytes, 16 of prefix and 43 of image grow by
    // 386 a block to 1217, so three blocks are written; a target of 59 or less gets none.
    while (out.size() + image.size() < bytes) {
        append_block(out, values == Values::Distinct ? std::to_string(10000 + counter++) : std::string("8080"));
    }
    out.append(image);
    return out;
}

std::string volumes_command(std::size_t count)
{
    std::string out = "docker run";
    // A count of 0 skips the loop and leaves a valid command with no volumes.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        out.append(" -v /srv/").append(n).append(":/data/").append(n);
    }
    out.append(" nginx:1.25-alpine\n");
    return out;
}

std::string option_units_command(std::size_t bytes)
{
    constexpr std::string_view last = "nginx:1.25\n";
    std::string out = "docker run \\\n";
    out.reserve(bytes + 1024);
    for (std::size_t i = 0;; ++i) {
        const std::string n = std::to_string(i);
        const std::size_t before = out.size();
        out.append("-p ").append(n).append(":").append(n);
        out.append(" -v /srv/d").append(n).append(":/v").append(n);
        out.append(" --log-opt k").append(n).append("=v").append(n);
        out.append(" -e X").append(n).append("=y \\\n");
        // A unit's length grows with its digits, so it is written first and then measured. If the
        // image would no longer fit, the resize drops the whole unit, never part of one. For 100
        // bytes, 13 + 48 + 11 = 72 fits and a second unit would make 120, so one stays. Below 72
        // no unit stays, and the 24 bytes of opening and image are written even for a smaller
        // target.
        if (out.size() + last.size() > bytes) {
            out.resize(before);
            break;
        }
    }
    out.append(last);
    return out;
}

std::string ports_command(std::size_t count)
{
    std::string out = "docker run \\\n";
    for (std::size_t i = 0; i < count; ++i) {
        // Starting at 1000000 keeps seven digits for the first 9,000,000 ports, so each line is 23
        // bytes and the size follows directly from the count.
        const std::string n = std::to_string(1000000 + i);
        out.append("  -p ").append(n).append(":").append(n).append(" \\\n");
    }
    out.append("  nginx\n");
    return out;
}

std::string readme_document(std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + 2048);
    out.append("# Services\n\nEvery service below runs on its own port.\n\n");
    // Size is checked only between sections, so the last one is whole and its fences are closed. A
    // target of 55 bytes or less gives the heading and its sentence alone.
    for (std::size_t counter = 0; out.size() < bytes; ++counter) {
        append_section(out, std::to_string(10000 + counter));
    }
    return out;
}

} // namespace bench
