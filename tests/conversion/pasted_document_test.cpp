/*
 * Checks how the shell commands are found in text pasted from chats, READMEs and terminal
 * sessions. The first table compares the output of shell_text_of byte for byte, covering fences,
 * inline code, prompts, prose and texts that must come back unchanged. The second sends similar
 * documents through the whole of convert and looks for the image and ports in the Compose file, so
 * it also shows that the extracted text can be read as commands.
 */
#include "converter.h"
#include "reading/pasted_document.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using conversion::shell_text_of;

struct Case
{
    const char* name;
    std::string document;
    // Compared byte for byte, so line ends count. Inline code gets a \n of its own, while a
    // command that ends the document without one, such as "$ docker run nginx", stays without. A
    // \r\n inside a fenced block is kept.
    std::string shell_text; // what the bash reading gets
};

// Where something is passed over between two pieces of shell text, a line with only ';' stands in
// its place; before the first piece and after the last there is none. So the two steps of the
// redis list come out as the pull, ';' and the run, while neighbouring list items with nothing
// between them are just consecutive lines.
TEST(PastedDocument, FindsTheShellText)
{
    // Some rows turn on small differences. An indented fence takes its own indentation off each
    // line: with the fence at 3 blanks, a line at 5 keeps 2. A continuation prompt instead loses
    // all the blanks after its '>'. Once a prompt is seen, lines without one are output and are
    // dropped, unless they carry on a command or here-document. Blocks marked yaml, Dockerfile,
    // text, output or md are skipped even if they hold docker run, and a fence of four backticks
    // is not closed by three. "## Install" stays, as the shell reads it as a comment.
    const Case cases[] = {
        {"chat answer",
         "Of course! This starts Caddy on port 80:\n\n```bash\ndocker run -d -p 80:80 caddy:2\n```\n\n"
         "It'll answer on http://localhost (try it).",
         "docker run -d -p 80:80 caddy:2\n"},
        {"raw README section",
         "## Install\n\n**Start it:**\n\n```sh\ndocker run -d --name web \\\n  -p 8080:80 nginx:1.25\n```",
         "## Install\n\n;\ndocker run -d --name web \\\n  -p 8080:80 nginx:1.25\n"},
        {"fenced block alone", "```\ndocker run -p 80:80 nginx\n```", "docker run -p 80:80 nginx\n"},
        {"info string with attributes", "```bash title=\"start.sh\" {.copy}\ndocker run nginx\n```",
         "docker run nginx\n"},
        {"inline code in a sentence", "Then run `docker run -d -p 9090:9090 prom/prometheus` and open the page.",
         "docker run -d -p 9090:9090 prom/prometheus\n"},
        {"inline code after sudo, and a tutorial marker after it",
         "Start it: `sudo docker run -d -p 80:80 nginx`{{execute T1}} (it's quick)",
         "sudo docker run -d -p 80:80 nginx\n"},
        {"inline code of another tool is prose", "Run `npm start` or `make` (it's quick).",
         "Run `npm start` or `make` (it's quick)."},
        {"inline code in double backticks keeps its backticks", "Use `` docker run -v `pwd`:/data nginx `` here.",
         "docker run -v `pwd`:/data nginx\n"},
        {"step list", "1. Pull it: `docker pull redis:7`\n2. Run it: `docker run -d -p 6379:6379 redis:7`",
         "docker pull redis:7\n;\ndocker run -d -p 6379:6379 redis:7\n"},
        {"commands in list items and quotes", "- docker pull nginx\n> docker run -p 80:80 nginx",
         "docker pull nginx\ndocker run -p 80:80 nginx"},
        {"glued cmd prompt", "C:\\>docker run -d -p 80:80 nginx", "docker run -d -p 80:80 nginx"},
        {"prompt $", "$ docker run nginx", "docker run nginx"},
        {"prompt %", "% docker run nginx", "docker run nginx"},
        {"prompt ❯", "\xE2\x9D\xAF docker run nginx", "docker run nginx"},
        {"prompt ➜", "\xE2\x9E\x9C docker run nginx", "docker run nginx"},
        {"prompt user@host:~$", "me@box:~/app$ docker run nginx", "docker run nginx"},
        {"prompt root@host:/#", "root@box:/# docker run nginx", "docker run nginx"},
        {"prompt [user@host dir]$", "[me@box my app]$ docker run nginx", "docker run nginx"},
        {"prompt PS C:\\path>", "PS C:\\Users\\me> docker run nginx", "docker run nginx"},
        {"prompt C:\\path> with a blank", "C:\\Users\\me> docker run nginx", "docker run nginx"},
        {"output lines after a prompt",
         "$ docker run -d -p 80:80 nginx\nUnable to find image 'nginx:latest' locally\n"
         "latest: Pulling from library/nginx\n3f4ca61aafcd\n$ docker ps",
         "docker run -d -p 80:80 nginx\n;\ndocker ps"},
        {"continuation prompts and a here-document in a session",
         "$ cat <<EOF > .env\n> TAG=1\n> EOF\n$ docker run -d \\\n>   --env-file .env nginx\nab12",
         "cat <<EOF > .env\nTAG=1\nEOF\ndocker run -d \\\n--env-file .env nginx\n"},
        {"a sentence among a session's lines keeps its inline code",
         "Run `docker run -d -p 80:80 nginx`, then:\n$ docker ps\nCONTAINER ID   IMAGE",
         "docker run -d -p 80:80 nginx\n;\ndocker ps\n"},
        {"prompts in a block make its other lines output",
         "```console\n$ docker run -p 80:80 nginx\ndocker: Error response from daemon.\n```",
         "docker run -p 80:80 nginx\n"},
        {"# docker run commented out", "```bash\n# docker run -p 8080:80 nginx:old\ndocker run -p 80:80 nginx\n```",
         "# docker run -p 8080:80 nginx:old\ndocker run -p 80:80 nginx\n"},
        {"other languages' blocks",
         "```yaml\nimage: wrong\n```\n```Dockerfile\nRUN docker run wrong\n```\n```text\ndocker run wrong\n```\n"
         "```output\ndocker run wrong\n```\n```sh\ndocker run right\n```",
         "docker run right\n"},
        {"~~~ fences, and a longer fence around a shorter one",
         "~~~ sh\ndocker run -p 80:80 nginx\n~~~\n````md\n```bash\ndocker run wrong\n```\n````",
         "docker run -p 80:80 nginx\n"},
        {"indented fences in list items",
         "1. Start it:\n\n   ```bash\n   docker run -d \\\n     -p 80:80 nginx\n   ```\n2. Open the page.",
         "docker run -d \\\n  -p 80:80 nginx\n"},
        {"a fence in a quote", "> ```sh\n> docker run nginx\n> ```", "docker run nginx\n"},
        {"PowerShell block with its variables and backticks",
         "```powershell\n$port = 8080\ndocker run -d `\n  -p ${port}:80 nginx\n```",
         "$port = 8080\ndocker run -d `\n  -p ${port}:80 nginx\n"},
        {"docker by its Windows path in quotes, after prose",
         "Start it:\n& \"C:\\Program Files\\Docker\\docker.exe\" run nginx",
         "& \"C:\\Program Files\\Docker\\docker.exe\" run nginx"},
        {"cmd's set after prose", "Set the tag first:\nset TAG=1.25\ndocker run nginx:%TAG%",
         "set TAG=1.25\ndocker run nginx:%TAG%"},
        {"prose is passed over whole: quotes and parentheses open nothing",
         "Here's what it does (don't skip this):\ndocker run -p 80:80 nginx\nAnd that's it.",
         "docker run -p 80:80 nginx\n"},
        {"a paragraph's line that starts with an English command word is prose",
         "You can change the port\nfor example (don't worry):\n\n`docker run nginx`", "docker run nginx\n"},
        {"a sentence right after a command is prose",
         "docker run -d -p 80:80 nginx\nand then open the page (it's easy).\n```\ndocker run redis\n```",
         "docker run -d -p 80:80 nginx\n;\ndocker run redis\n"},
        {"\"Docker\" starting a sentence is prose, with a subcommand a command",
         "Docker is great (isn't it?)\nDocker run -p 80:80 nginx", "Docker run -p 80:80 nginx"},
        {"HTML lines and comments", "<h3>Run</h3>\n<!--\ndocker run old\n-->\ndocker run nginx<br>",
         "docker run nginx"},
        {"CRLF", "Run it:\r\n\r\n```bash\r\ndocker run -d \\\r\n  -p 80:80 nginx\r\n```\r\n",
         "docker run -d \\\r\n  -p 80:80 nginx\r\n"},
        // Texts without Markdown and prose keep their bytes.
        {"a script with a here-document",
         "TAG=1.25\ncat > .env <<EOF\nTZ=UTC\nEOF\ndocker run -d \\\n  --env-file .env \\\n  nginx:$TAG",
         "TAG=1.25\ncat > .env <<EOF\nTZ=UTC\nEOF\ndocker run -d \\\n  --env-file .env \\\n  nginx:$TAG"},
        {"a value quoted over two lines", "docker run -e \"A=one\ntwo three\" nginx",
         "docker run -e \"A=one\ntwo three\" nginx"},
        {"an apostrophe without a partner opens nothing", "echo Don't worry\ndocker run nginx\nEnjoy.",
         "echo Don't worry\ndocker run nginx\n"},
        {"a Windows path with a redirection is no prompt", "set X=1\nC:\\tools\\app.exe > out.txt\ndocker run nginx",
         "set X=1\nC:\\tools\\app.exe > out.txt\ndocker run nginx"},
        {"a forgotten backslash", "docker run -d -p 80:80\nnginx", "docker run -d -p 80:80\nnginx"},
        // Without shell text the text is read whole, as the arguments of a run.
        {"arguments alone", "-p 80:80 nginx", "-p 80:80 nginx"},
        {"a word", "nginx", "nginx"},
        {"a Compose file", "services:\n  web:\n    image: nginx\n    entrypoint:\n      - sh\n      - /bin/sh",
         "services:\n  web:\n    image: nginx\n    entrypoint:\n      - sh\n      - /bin/sh"},
        {"a Dockerfile", "FROM debian\nRUN apt-get update && \\\n    apt-get install -y curl\nEXPOSE 80",
         "FROM debian\nRUN apt-get update && \\\n    apt-get install -y curl\nEXPOSE 80"},
    };
    for (const Case& c : cases) {
        // Many rows differ only in a prompt or a fence, so the name is the quickest way to the one
        // that failed.
        SCOPED_TRACE(c.name);
        // Calls the extraction alone, so a failure here lies in finding the text, not in reading
        // its options.
        EXPECT_EQ(shell_text_of(c.document), c.shell_text);
    }
}

// Holds only the parts of the Compose file that show which command was picked; the rest of the
// file is left to other checks.
struct Converted
{
    const char* name;
    std::string document;
    std::string image;
    // Written as in the file, with six blanks, the dash and the line end, because it is appended
    // to the "ports:" line to form the text searched for.
    std::string ports; // the ports block, or empty
};

// Goes through convert instead of shell_text_of, so these rows depend on the extraction and on the
// reading of the command together.
TEST(PastedDocument, ConvertsTheCommandsItHolds)
{
    // In the row with a mere mention, `docker run -d` has no image. If it took the words after it,
    // or were chosen as the run to convert, the image would not be prom/prometheus. In the step
    // list the pull comes first, yet the image and port have to come from the run after it.
    const Converted cases[] = {
        {"chat answer",
         "Of course! This starts Caddy on port 80:\n\n```bash\ndocker run -d -p 80:80 caddy:2\n```\n\nEnjoy!",
         "caddy:2", "      - 80:80\n"},
        {"raw README section", "## Install\n\n**Start it:**\n\n```\ndocker run -p 8080:80 nginx:1.25\n```",
         "nginx:1.25", "      - 8080:80\n"},
        {"step list", "1. Pull it: `docker pull redis:7`\n2. Run it: `docker run -d -p 6379:6379 redis:7`", "redis:7",
         "      - 6379:6379\n"},
        {"a mention of docker run before the command does not lend it words",
         "You start it with `docker run -d`, like this:\n\n```\ndocker run -p 9090:9090 prom/prometheus\n```",
         "prom/prometheus", "      - 9090:9090\n"},
        {"terminal session", "[me@box app]$ docker run -d \\\n>   -p 80:80 nginx\nUnable to find image 'nginx:latest'",
         "nginx", "      - 80:80\n"},
        {"glued cmd prompt, CRLF", "C:\\>docker run -d -p 80:80 nginx\r\nabc123\r\n", "nginx", "      - 80:80\n"},
    };
    for (const Converted& c : cases) {
        SCOPED_TRACE(c.name);
        // The image and the ports belong in the file in both modes, so one expectation serves for
        // the two.
        for (const bool all_options : {false, true}) {
            const std::string compose = conversion::convert(c.document, {.all_options = all_options}).compose;
            // The line end is part of the search, so the whole value has to match: "nginx" is not
            // satisfied by "nginx:latest". The compose text is printed on failure, as find alone
            // says nothing of what was there.
            EXPECT_NE(compose.find("    image: " + c.image + "\n"), std::string::npos) << compose;
            // Compares two truths: the block must be present exactly when the row names ports.
            // With an empty ports field the search is for "    ports:" alone, and finding it would
            // fail the row. The entry has to come directly after that line, so it must be the
            // first one in the block.
            EXPECT_EQ(compose.find("    ports:\n" + c.ports) != std::string::npos, !c.ports.empty()) << compose;
        }
    }
}

} // namespace
