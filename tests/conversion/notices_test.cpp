/*
 * Converts docker commands and compares the notices that come with the Compose file, word for word
 * and in order. Each table row is converted twice, once with the default options and once with
 * all_options, because what the first leaves out the second either carries or reports in another
 * way. The second test gives values with line breaks in them and checks that no notice is broken
 * over lines or ends up in the Compose text.
 */
#include "converter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Notices = std::vector<std::string>;

// Expected last in each ordinary list that is not empty, and in none of the full ones, where the
// option is already on.
const std::string tick = "Отметнете „Всички опции“ (--all-options), за да ги пренесете.";

struct Case
{
    const char* name;
    std::string text;
    // Both lists are exact and ordered: an extra, missing or moved notice fails the row, and an
    // empty list means that nothing may be said.
    Notices ordinary;
    Notices full;
};

// Each kind of notice, in both conversions, and the texts that have nothing to say. The hint
// to tick the box comes once, last, whatever the ordinary file left out.
TEST(Notices, SayWhatTheFileDoesNotCarry)
{
    // A notice depends on what the mode carries. In the row with shell values, the ordinary file
    // drops both -e options, so they are only counted as "-e (2)"; the full one carries H, so
    // ${HOME} joins the variables to fill in, and TZ is listed as a value the shell computes.
    // Likewise --network is merely named as left out in ordinary mode, while in full mode the
    // network has to exist, unless the text creates it itself. Spellings of one option are counted
    // together: -e, -e and --env give "-e (3)".
    const Case cases[] = {
        {"nothing to say in either mode",
         "docker run -d --rm -p 80:80 -v /srv:/srv --restart always --log-driver local --log-opt max-size=1m nginx",
         {},
         {}},
        {"the README's worked example: its --name",
         "docker run -d --name web -p 80:80 -p 443:443 -v /srv/site:/usr/share/nginx/html --restart unless-stopped "
         "--log-opt max-size=10m --log-opt max-file=3 nginx:1.25",
         {"Не са пренесени: --name.", tick},
         {}},
        {"options by name and count, the command after the image, a network that must exist",
         "docker run -d -e A=1 -e B=2 --env C=3 --network todo-app -v data:/var/lib/mysql mysql:8.0 --default-auth=x",
         {"Не са пренесени: -e (3), --network, командата след образа.", tick},
         {"Мрежата „todo-app“ трябва да съществува, преди да стартирате: docker network create todo-app"}},
        {"other runs, what Compose cannot express, commands passed over",
         "docker pull nginx\ncd /srv\ndocker run -d -P --name web nginx\ndocker run redis\ndocker run busybox",
         {"Не са пренесени: -P, --name.", "Текстът съдържа още 2 команди docker run, които не са пренесени.", tick},
         {"Не са пренесени в услугата „web“, защото Compose няма такава настройка: --publish-all (-P).",
          "Пропуснати команди, които не описват контейнер: docker pull, cd."}},
        {"one other run",
         "docker run nginx && docker run redis",
         {"Текстът съдържа още 1 команда docker run, която не е пренесена.", tick},
         {}},
        {"values the shell computes, placeholders and variables",
         "docker run -v /path/to/<dir>:/data --name <name> -v $(mktemp -d):/tmp/x -e TZ=$(cat /etc/tz) "
         "-v \"${PIHOLE_BASE}/etc:/etc/pihole\" -e H=$HOME nginx:${TAG:-latest}",
         {"Не са пренесени: --name, -e (2).",
          "Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: --volume $(mktemp -d):/tmp/x.",
          "Попълнете във файла: <dir>.",
          "Compose попълва от средата или от файл .env до docker-compose.yml: ${TAG} (по подразбиране: „latest“), "
          "${PIHOLE_BASE}.",
          tick},
         {"Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: --volume $(mktemp -d):/tmp/x, "
          "--env TZ=$(cat /etc/tz).",
          "Попълнете във файла: <dir>, <name>.",
          "Compose попълва от средата или от файл .env до docker-compose.yml: ${TAG} (по подразбиране: „latest“), "
          "${PIHOLE_BASE}, ${HOME}."}},
        {"what must exist: env files and the folders of relative paths",
         "docker run --env-file ./app.env -v ./data:/data -v \"$(pwd)/conf\":/conf img",
         {"Не са пренесени: --env-file.",
          "Относителните пътища са спрямо папката на docker-compose.yml: „./data“, „./conf“.", tick},
         {"Файловете с променливи на средата трябва да съществуват (относителен път е спрямо папката на "
          "docker-compose.yml): ./app.env.",
          "Относителните пътища са спрямо папката на docker-compose.yml: „./data“, „./conf“."}},
        {"a placeholder --name names the placeholder; the service keeps the image's name",
         "docker run --name <container-name> nginx",
         {"Не са пренесени: --name.", tick},
         {"Попълнете във файла: <container-name>."}},
        {"placeholders that start with '/' or stand after a Windows path's backslash",
         "docker run --mount type=bind,source=</path/to/media>,target=/media -v C:\\Users\\<username>\\.ssh:/root/.ssh "
         "alpine",
         {"Не са пренесени: --mount.", "Попълнете във файла: <username>.", tick},
         {"Попълнете във файла: </path/to/media>, <username>."}},
        {"options the shell makes, and the script's arguments",
         "docker run -d $(for d in dri dma_heap; do echo \"--device /dev/$d:/dev/$d\"; done) -p $1:80 "
         "jellyfin/jellyfin:${2:-latest} \"$@\"",
         {"Не са пренесени: командата след образа.",
          "Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: $(for d in dri dma_heap; do echo "
          "\"--device /dev/$d:/dev/$d\"; done), --publish $1:80, командата след образа: $@.",
          tick},
         {"Не са пренесени стойности, които изчислява обвивката; попълнете ги сами: $(for d in dri dma_heap; do echo "
          "\"--device /dev/$d:/dev/$d\"; done), --publish $1:80, командата след образа: $@."}},
        {"a network the text creates need not exist",
         "docker network create n\ndocker run --network n img",
         {"Не са пренесени: --network.", tick},
         {}},
    };
    for (const Case& c : cases) {
        // The row's name is shown on failure, since the commands themselves can span several
        // lines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conversion::convert(c.text).notices, c.ordinary);
        // The same text is converted afresh, so the two modes share nothing but their input.
        EXPECT_EQ(conversion::convert(c.text, {.all_options = true}).notices, c.full);
    }
}

// A notice is one line, whatever the command's values hold, and never part of the file.
TEST(Notices, StayOnOneLineAndOutOfTheFile)
{
    // The values hold three kinds of line break: a bare \n, a \r\n, and U+2028, the Unicode line
    // separator, inside a placeholder. The literal is split after \xA8 because the c that follows
    // is a hex digit and would be read as part of the escape.
    const std::string text = "docker run -e \"X=$(printf 'a\nb')\" -v \"$(echo 'c\r\nd')\":/d "
                             "--network \"$(echo x)\" -v \"/a/<b\xE2\x80\xA8"
                             "c>:/b\" img";
    for (const bool all_options : {false, true}) {
        const conversion::Conversion result = conversion::convert(text, {.all_options = all_options});
        // Without this the loop below would pass on an empty list without having checked anything.
        ASSERT_FALSE(result.notices.empty());
        for (const std::string& notice : result.notices) {
            EXPECT_EQ(notice.find_first_of("\n\r"), std::string::npos) << notice;
            // These three bytes are U+2028 in UTF-8. The search for \n and \r above cannot find
            // it, though some programs break the line there.
            EXPECT_EQ(notice.find("\xE2\x80\xA8"), std::string::npos) << notice;
            // Searches for the whole notice, so the file may still hold the values that a notice
            // mentions.
            EXPECT_EQ(result.compose.find(notice), std::string::npos) << notice;
        }
    }
}

} // namespace
