#include "command_text.h"

namespace bench {

namespace {

constexpr std::string_view prefix = "docker run -d \\\n";
constexpr std::string_view image = "  nginx:1.25-alpine nginx -g 'daemon off;'\n";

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
    out.append("  --restart unless-stopped \\\n");
    out.append("  --health-cmd \"curl -fsS http://localhost/ || exit 1\" -it --rm=false \\\n");
}

} // namespace

std::string realistic_command(std::size_t bytes, Values values)
{
    std::string out;
    out.reserve(bytes + 1024);
    out.append(prefix);
    std::size_t counter = 0;
    while (out.size() + image.size() < bytes) {
        append_block(out, values == Values::Distinct ? std::to_string(10000 + counter++) : std::string("8080"));
    }
    out.append(image);
    return out;
}

std::string volumes_command(std::size_t count)
{
    std::string out = "docker run";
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
        const std::string n = std::to_string(1000000 + i);
        out.append("  -p ").append(n).append(":").append(n).append(" \\\n");
    }
    out.append("  nginx\n");
    return out;
}

} // namespace bench
