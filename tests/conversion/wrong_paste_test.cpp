/*
 * Checks what the converter says when the text is not a usable docker run: another kind of file,
 * another program's command or an image name that Docker refuses. A table gives each text with the
 * expected outcome for the ordinary and the full conversion, and expect_said() converts it in one
 * mode and compares either the notices or the exception's description. The expected sentences are
 * spelled out or built by the helpers at the top. Two further tests check the reason kept in the
 * exception, and that nerdctl and finch commands give the same result as docker ones.
 */
#include "conversion_error.h"
#include "converter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using conversion::ConversionError;

// These sentences are compared whole, so a change to the converter's wording has to be made here
// too, down to the punctuation.
const std::string web_address = "Текстът е уеб адрес, а не команда docker run. Отворете страницата и поставете "
                                "командата docker run от нея.";
const std::string compose_file = "Текстът вече е файл Compose и не се конвертира: запазете го като "
                                 "docker-compose.yml и го стартирайте с docker-compose up -d.";
const std::string kubernetes_file = "Текстът е файл на Kubernetes, а не команда docker run. Поставете командата "
                                    "docker run, която стартира същия образ.";
const std::string dockerfile = "Текстът е Dockerfile, а не команда docker run: от него се прави образ с docker "
                               "build. Поставете командата docker run, която стартира този образ.";

// The command is just the program with its subcommand: for "sudo kubectl run web --image=nginx"
// the sentence names "kubectl run", without sudo or the arguments.
std::string other_tool(const std::string& command)
{
    return "Текстът е команда „" + command +
           "“ на друга програма, а не docker run. Поставете командата docker run, която стартира същия образ.";
}

// The reason passed to refused() for names with capitals; refused() adds the full stop, so the
// text has none.
const std::string capitals = "в името на хранилището (repository) има главни букви, а Docker приема само малки";

// Without a meant name the closing suggestion is left out. "nginx:" has one, nginx, while "my
// image" and app$1 are refused with the reason alone.
std::string refused(const std::string& image, const std::string& reason, const std::string& meant = {})
{
    return "Docker не приема образа „" + image + "“ (invalid reference format): " + reason + "." +
           (meant.empty() ? "" : " Вероятно е „" + meant + "“.");
}

// An empty {} in the table gives fails == false and an empty sentence: the text must convert, with
// no notice about the paste.
struct Said
{
    bool fails;           // the conversion fails with `sentence` as its description
    std::string sentence; // else the first notice, given once; empty: nothing about the paste
};

// The two modes have their own expectation because they can differ: with redis run first and Nginx
// after it, the ordinary conversion says nothing and the full one refuses Nginx.
struct Case
{
    const char* name;
    std::string text;
    Said ordinary;
    Said full;
};

// Says in both modes what a wrong paste is, as a notice where the mode writes a file and
// as the failure's description where it fails.
void expect_said(const std::string& text, bool all_options, const Said& said)
{
    SCOPED_TRACE(all_options ? "full conversion" : "ordinary conversion");
    // Just ConversionError is caught here. Another type of exception leaves this function and
    // gtest reports it as a failure of the whole test, so the rows after it do not run.
    try {
        const conversion::Conversion result = conversion::convert(text, {.all_options = all_options});
        // Reached when nothing was thrown, so a row that expects a failure is reported here.
        EXPECT_FALSE(said.fails) << "converted";
        if (said.sentence.empty()) {
            // Other notices are allowed; only those with the opening words of the sentences above
            // are refused. A new sentence that starts differently needs its opening added here, or
            // rows that expect silence would not notice it.
            for (const std::string& notice : result.notices) {
                EXPECT_FALSE(notice.starts_with("Текстът е ") || notice.starts_with("Текстът вече") ||
                             notice.starts_with("Docker не приема"))
                    << notice;
            }
        } else {
            // Protects front() from an empty list. In a helper, ASSERT leaves just this call, so
            // the other mode and the later rows still run.
            ASSERT_FALSE(result.notices.empty());
            EXPECT_EQ(result.notices.front(), said.sentence);
            // front() shows that the sentence comes first, and the count that it is not repeated,
            // as in the row where two runs use the refused Nginx.
            EXPECT_EQ(std::ranges::count(result.notices, said.sentence), 1);
        }
    } catch (const ConversionError& e) {
        // A row that should convert fails here, with the exception's text as the message.
        EXPECT_TRUE(said.fails) << e.what();
        EXPECT_EQ(e.what(), said.sentence);
    }
}

TEST(WrongPaste, IsNamedInBothModes)
{
    // A wrong paste alone is expected to convert with its sentence as a notice. When it also holds
    // a docker command that is not a run, such as docker info or docker pull, the conversion fails
    // with the same sentence as its description. A real docker run next to it silences the
    // sentence. The script that builds a Dockerfile with docker build is told about docker build,
    // not that it is a Dockerfile.
    const Case cases[] = {
        // The texts a user copies from the same page by mistake.
        {"a web address", "https://hub.docker.com/_/nginx", {false, web_address}, {false, web_address}},
        {"a web address with a fragment, in capitals",
         "HTTPS://github.com/linuxserver/docker-plex#usage",
         {false, web_address},
         {false, web_address}},
        {"a Compose file",
         "version: \"3.8\"\nservices:\n  web:\n    image: nginx:1.25\n    ports:\n      - \"80:80\"\n",
         {false, compose_file},
         {false, compose_file}},
        {"a Compose file with CRLF line ends and a comment after services:",
         "services: # the app\r\n  db:\r\n    image: postgres:16\r\n",
         {false, compose_file},
         {false, compose_file}},
        {"a Compose file whose service runs docker fails, and says so",
         "services:\n  ci:\n    image: docker:dind\n    command: docker info\n",
         {true, compose_file},
         {true, compose_file}},
        {"a Kubernetes manifest",
         "apiVersion: v1\nkind: Pod\nmetadata:\n  name: web\nspec:\n  containers:\n    - name: web\n      image: "
         "nginx\n",
         {false, kubernetes_file},
         {false, kubernetes_file}},
        {"a Dockerfile",
         "FROM node:20-alpine\nWORKDIR /app\nCOPY . .\nRUN npm ci\nEXPOSE 3000\nCMD [\"node\", \"server.js\"]\n",
         {false, dockerfile},
         {false, dockerfile}},
        {"a Dockerfile with a parser directive, an ARG and a stage name",
         "# syntax=docker/dockerfile:1\nARG GO=1.22\n\nFROM --platform=$BUILDPLATFORM golang:1.22 AS build\nRUN go "
         "build ./...\n",
         {false, dockerfile},
         {false, dockerfile}},
        {"a Dockerfile that runs docker fails, and says so",
         "FROM docker:24-cli\nRUN apk add curl && docker --version\n",
         {true, dockerfile},
         {true, dockerfile}},
        {"kubectl run",
         "kubectl run nginx --image=nginx:1.25 --port=80",
         {false, other_tool("kubectl run")},
         {false, other_tool("kubectl run")}},
        {"kubectl run after sudo",
         "sudo kubectl run web --image=nginx",
         {false, other_tool("kubectl run")},
         {false, other_tool("kubectl run")}},
        {"kubectl create deployment",
         "kubectl create deployment web --image=nginx",
         {false, other_tool("kubectl create deployment")},
         {false, other_tool("kubectl create deployment")}},
        {"containerd's ctr run",
         "ctr run -d docker.io/library/redis:alpine redis",
         {false, other_tool("ctr run")},
         {false, other_tool("ctr run")}},
        {"kubectl run among docker commands without a run fails naming it",
         "kubectl run web --image=nginx && docker pull nginx",
         {true, other_tool("kubectl run")},
         {true, other_tool("kubectl run")}},

        // Images that docker's reference grammar refuses.
        {"an image with capitals",
         "docker run -d Nginx",
         {false, refused("Nginx", capitals, "nginx")},
         {false, refused("Nginx", capitals, "nginx")}},
        {"capitals in the path after a registry with a port; the tag keeps its own",
         "docker run localhost:5000/MyApp:Latest",
         {false, refused("localhost:5000/MyApp:Latest", capitals, "localhost:5000/myapp:Latest")},
         {false, refused("localhost:5000/MyApp:Latest", capitals, "localhost:5000/myapp:Latest")}},
        {"an image with a scheme",
         "docker run -d -p 80:80 https://ghcr.io/owner/app:1",
         {false, refused("https://ghcr.io/owner/app:1", "започва с „https://“, а образът се пише без схема",
                         "ghcr.io/owner/app:1")},
         {false, refused("https://ghcr.io/owner/app:1", "започва с „https://“, а образът се пише без схема",
                         "ghcr.io/owner/app:1")}},
        {"an image with a blank",
         "docker run \"my image\"",
         {false, refused("my image", "в него има интервал")},
         {false, refused("my image", "в него има интервал")}},
        {"a trailing ':'",
         "docker run -d nginx:",
         {false, refused("nginx:", "след „:“ няма етикет (tag)", "nginx")},
         {false, refused("nginx:", "след „:“ няма етикет (tag)", "nginx")}},
        {"a '$' from single quotes is a character of the image",
         "docker run 'app$1'",
         {false, refused("app$1", "знакът „$“ не може да стои в име на образ")},
         {false, refused("app$1", "знакът „$“ не може да стои в име на образ")}},
        {"the full conversion names each run's refused image once",
         "docker run redis\ndocker run Nginx\ndocker run --name b Nginx",
         {},
         {false, refused("Nginx", capitals, "nginx")}},

        // Not wrong pastes: nothing is said.
        {"variables and placeholders stand for valid parts",
         "docker run ${REGISTRY:-ghcr.io}/$OWNER/app:${TAG:-latest}\ndocker run <image>:<tag>\n"
         "docker run app@${DIGEST}\ndocker run `cat image.txt`",
         {},
         {}},
        {"a Compose file next to the docker run it stands for",
         "services:\n  web:\n    image: nginx\n\ndocker run -d nginx\n",
         {},
         {}},
        {"a script that writes a Dockerfile and builds it is docker commands without a run",
         "cat > Dockerfile <<EOF\nFROM nginx:1.25\nEOF\ndocker build -t site .",
         {true, "Текстът съдържа „docker build“, но не и docker run. Поставете команда docker run (или docker "
                "create), която описва контейнера, например: docker run -d -p 80:80 nginx"},
         {true, "Текстът съдържа „docker build“, но не и docker run. Поставете команда docker run (или docker "
                "create), която описва контейнера, например: docker run -d -p 80:80 nginx"}},
        {"kubectl run next to a docker run", "kubectl run web --image=nginx\ndocker run -d nginx", {}, {}},
        {"a web address among the options is the value it is", "docker run -e URL=https://example.com nginx", {}, {}},
    };
    // Both modes are checked for each row. A failure message carries two traces, the row's name
    // from here and the mode from expect_said().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_said(c.text, false, c.ordinary);
        expect_said(c.text, true, c.full);
    }
}

// A wrong paste's failure keeps the reason the reading found.
TEST(WrongPaste, FailureKeepsItsReason)
{
    // The same text stands in the table above, where its description is about kubectl run. The
    // reason must still be NoRun, so code that decides by reason() does not depend on which
    // sentence was chosen.
    try {
        conversion::convert("kubectl run web --image=nginx && docker pull nginx");
        // Without this line a conversion that throws nothing would pass the test.
        ADD_FAILURE() << "converted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.reason(), ConversionError::Reason::NoRun);
    }
}

// nerdctl and finch take docker's options, and convert as docker run does.
TEST(WrongPaste, NerdctlAndFinchConvertLikeDocker)
{
    // Serves as the reference: the other spellings are compared with what this command gives, not
    // with a fixed file, so a change in the Compose output does not break the test as long as it
    // is the same for each program.
    const std::string docker = "docker run -d --name web -p 80:80 -v /srv:/data --restart always -e A=1 nginx:1.25";
    // Besides the program's name, the texts vary what stands around it: sudo in front, a global
    // option with its value before run, the name nerdctl.lima, and "container run" in place of
    // run.
    for (const std::string_view text :
         {"nerdctl run -d --name web -p 80:80 -v /srv:/data --restart always -e A=1 nginx:1.25",
          "finch run -d --name web -p 80:80 -v /srv:/data --restart always -e A=1 nginx:1.25",
          "sudo nerdctl --namespace k8s.io run -d --name web -p 80:80 -v /srv:/data --restart always -e A=1 nginx:1.25",
          "nerdctl.lima container run -d --name web -p 80:80 -v /srv:/data --restart always -e A=1 nginx:1.25"}) {
        SCOPED_TRACE(text);
        // The reference is converted in the same mode as the text, since the two modes may write
        // different files.
        for (const bool all_options : {false, true}) {
            const conversion::Conversion ours = conversion::convert(std::string(text), {.all_options = all_options});
            const conversion::Conversion expected = conversion::convert(docker, {.all_options = all_options});
            EXPECT_EQ(ours.compose, expected.compose);
            // Equal notices also mean that nerdctl and finch are not reported as another program's
            // command, unlike kubectl run.
            EXPECT_EQ(ours.notices, expected.notices);
        }
    }
}

} // namespace
