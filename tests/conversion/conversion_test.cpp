/*
 * Checks the conversion of a docker run command line into a Compose file at two levels. Some tests
 * call parse_docker_run and compare the whole returned text; others build a CommandText and
 * inspect the project it read, which tells a wrong reading apart from wrong writing. Tables of
 * cases are run in loops with a SCOPED_TRACE, so a failing row names itself and the rows after it
 * still run. The remaining tests exercise the list containers, the derived names and the error
 * reasons directly. The tests share no mutable state and depend on no order among themselves.
 */
#include "conversion_error.h"
#include "converter.h"
#include "model/project_reader.h"
#include "writing/compose_form.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using conversion::ConversionError;
using conversion::parse_docker_run;
using Strings = std::vector<std::string_view>;
using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

// The comparison covers the blank lines, the indentation, the quotes around the version and the
// final newline. Note what leaves no trace: -d is dropped, and --name web does not name the
// service, which is called nginx after the image with its tag cut off.
TEST(Conversion, WorkedExampleIsByteExact)
{
    const std::string command = "docker run -d --name web -p 80:80 -p 443:443 -v /srv/site:/usr/share/nginx/html "
                                "--restart unless-stopped --log-opt max-size=10m --log-opt max-file=3 nginx:1.25";
    EXPECT_EQ(parse_docker_run(command), "version: '3.8'\n"
                                         "\n"
                                         "name: nginx\n"
                                         "\n"
                                         "services:\n"
                                         "  nginx:\n"
                                         "    image: nginx:1.25\n"
                                         "    ports:\n"
                                         "      - 80:80\n"
                                         "      - 443:443\n"
                                         "    volumes:\n"
                                         "      - /srv/site:/usr/share/nginx/html\n"
                                         "    restart: unless-stopped\n"
                                         "    logging:\n"
                                         "      options:\n"
                                         "        max-size: 10m\n"
                                         "        max-file: 3\n");
}

// The second row gives its options as log option, restart, volume, port and expects ports,
// volumes, restart, logging, so the order of blocks cannot come from the order in the command. The
// first row shows that a command without entries ends right after the image line, with no empty
// headings.
TEST(Conversion, WritesOnlyTheBlocksThatHaveEntriesInTheirFixedOrder)
{
    struct Case
    {
        const char* name;
        const char* command;
        const char* expected;
    };
    // The bare word nginx converts without the docker run prefix. In the last row '' is a real but
    // empty value: it is consumed by --restart, so web is still the image, and no restart line
    // follows.
    const Case cases[] = {
        {"image alone", "nginx", "version: '3.8'\n\nname: nginx\n\nservices:\n  nginx:\n    image: nginx\n"},
        {"options in reverse order", "docker run --log-opt a=1 --restart always -v /x:/y -p 1:2 img",
         "version: '3.8'\n\nname: img\n\nservices:\n  img:\n    image: img\n"
         "    ports:\n      - 1:2\n    volumes:\n      - /x:/y\n    restart: always\n"
         "    logging:\n      options:\n        a: 1\n"},
        {"an empty restart writes no line", "docker run --restart '' web",
         "version: '3.8'\n\nname: web\n\nservices:\n  web:\n    image: web\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_docker_run(c.command), c.expected);
    }
}

// Files Compose accepts and reads as the command meant. Each case once gave a file that
// Compose refused or that started another container.
TEST(Conversion, WritesWhatComposeReadsAsTheCommandMeant)
{
    // Each command in the table below uses the image app, so the output up to the image line is
    // the same for all of them. A row with another image would not fit this shared start.
    const std::string head = "version: '3.8'\n\nname: app\n\nservices:\n  app:\n    image: app\n";
    // A volume source counts as a named volume only when it is neither a path nor a variable.
    // pgdata appears twice as a mount but is declared once in the top-level volumes block, while
    // ./a, ~/b, C:\c, \\srv\e, $HOME/f and .h_i are declared nowhere. The colon after a drive
    // letter belongs to the source, so C:\c:/c splits at the second colon.
    struct Case
    {
        const char* name;
        const char* command;
        std::string rest; // after the image line
    };
    // Quoting decides what happens to a dollar. Single-quoted '/$x' is literal text to the shell,
    // so it is expected as /$$x, which Compose turns back into one dollar; double-quoted /$y stays
    // a variable. The current directory becomes a dot only at the start of a source: $(pwd)/a
    // gives ./a, but "${2-/srv}/$(pwd)" gives /srv/${PWD}. A positional parameter takes its
    // default, so /${1:-data} gives /data, and without a usable default, as in /$1, the whole
    // volume is left out.
    const Case cases[] = {
        {"a named volume is declared with its name", "docker run -v pgdata:/data -v /srv:/srv -v pgdata:/b app",
         "    volumes:\n      - pgdata:/data\n      - /srv:/srv\n      - pgdata:/b\n"
         "\nvolumes:\n  pgdata:\n    name: pgdata\n"},
        {"paths, variables and one-part volumes are not names",
         "docker run -v ./a:/a -v ~/b:/b -v C:\\c:/c -v D:/d:/d -v '\\\\srv\\e:/e' -v $HOME/f:/f -v /g -v .h_i:/h app",
         "    volumes:\n      - ./a:/a\n      - ~/b:/b\n      - C:\\c:/c\n      - D:/d:/d\n      - \\\\srv\\e:/e\n"
         "      - $HOME/f:/f\n      - /g\n      - .h_i:/h\n"},
        {"the current directory as shells write it",
         "docker run -v $(pwd)/a:/a -v `pwd`/b:/b -v $PWD:/c -v ${PWD}/d:/d -v $pwd/e:/e -v ${pwd}/f:/f "
         "-v %CD%\\g:/g app",
         "    volumes:\n      - ./a:/a\n      - ./b:/b\n      - .:/c\n      - ./d:/d\n      - ./e:/e\n      - ./f:/f\n"
         "      - .\\g:/g\n"},
        {"a longer variable is no current directory", "docker run -v $PWDX/a:/a -v '$(pwd)':/b app",
         "    volumes:\n      - $PWDX/a:/a\n      - $$(pwd):/b\n"},
        {"$ as Compose reads it",
         "docker run -v '/$x':/a -v \"/$y\":/b -v /${z:-d}:/c -v '/$1':/d -v /a$:/e -v '/${w}':/f -v /${#n}:/g app",
         "    volumes:\n      - /$$x:/a\n      - /$y:/b\n      - /${z:-d}:/c\n      - /$$1:/d\n      - /a$$:/e\n"
         "      - /$${w}:/f\n      - /$${#n}:/g\n"},
        {"a script's positional parameter: its default, or left out as the shell's value",
         "docker run -v /${1:-data}:/a -v \"${2-/srv}/$(pwd)\":/b -v /$1:/c -v \"/${2}\":/d -v /${3:+x}:/e app",
         "    volumes:\n      - /data:/a\n      - /srv/${PWD}:/b\n"},
        {"an escaped $ is a $", "docker run -v /a\\$b:/a -v \"/c\\$d\":/c app",
         "    volumes:\n      - /a$$b:/a\n      - /c$$d:/c\n"},
        {"PowerShell's environment variables", "docker run -v $env:APPDATA/x:/x -v ${Env:TEMP}/y:/y app",
         "    volumes:\n      - ${APPDATA}/x:/x\n      - ${TEMP}/y:/y\n"},
        {"keys stay as given", "docker run --log-opt 'tag$=a$' --restart '$r' app",
         "    restart: $$r\n    logging:\n      options:\n        tag$: a$$\n"},
        {"the log driver comes before its options",
         "docker run --log-opt syslog-address=udp://h:514 --log-driver=syslog app",
         "    logging:\n      driver: syslog\n      options:\n        syslog-address: udp://h:514\n"},
        {"a log driver alone", "docker run --log-driver none app", "    logging:\n      driver: none\n"},
        {"a continuation with a note",
         "docker run -d \\\n  --volume /a:/config \\ # or: --volume cfg:/config\n  -p 80:80 \\\n  app",
         "    ports:\n      - 80:80\n    volumes:\n      - /a:/config\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole text is compared, not just the part under test, so an unwanted extra block,
        // such as a volumes declaration for a path, fails the row too.
        EXPECT_EQ(parse_docker_run(c.command), head + c.rest);
    }
}

// What the reading pass takes from a command: the image and the four options it uses.
struct Reading
{
    // The fields after image have defaults, so a row may stop at the last one it needs; an empty
    // pair of braces holds the place of a skipped field. A default is still an expectation: a row
    // that leaves out ports asserts that none were read.
    const char* name;
    std::string command;
    std::string image;
    // Strings and Pairs hold views. The rows fill them from string literals, which live as long as
    // the program; a view of a temporary string would dangle here.
    Strings ports = {};
    Strings volumes = {};
    std::string restart = {};
    Pairs log_options = {};
};

// Only the first container is compared, and the command must have produced one, because front() is
// taken without asking for the size. The checks use EXPECT, so one call reports each field that
// differs.
void expect_reading_for(const Reading& r, const conversion::CommandText& text)
{
    const conversion::Container& p = text.project().containers.front();
    EXPECT_EQ(p.image, r.image);
    EXPECT_EQ(p.ports.items(), r.ports);
    Strings volumes;
    for (const conversion::Mount& mount : p.mounts) {
        // A mount written with --mount has no short form. The marker keeps its place in the list,
        // so an unexpected one shows up as a difference instead of vanishing.
        volumes.emplace_back(mount.short_form.value_or("(--mount)"));
    }
    EXPECT_EQ(volumes, r.volumes);
    EXPECT_EQ(p.restart, r.restart);
    Pairs log_options;
    for (const auto& [key, value] : p.logging.options.entries()) {
        // The marker separates a key without a value from a key with an empty one: k= must arrive
        // as an empty string, and would not match if it had lost its value altogether.
        log_options.emplace_back(key, value.value_or("(none)"));
    }
    EXPECT_EQ(log_options, r.log_options);
}

// Both readings, the full one and the ordinary file's, take the same of these.
void expect_reading(const Reading& r)
{
    SCOPED_TRACE(r.name);
    // Running both modes over each row keeps them from drifting apart in the fields they share.
    // The inner trace says which of the two failed.
    for (const auto use : {conversion::CommandText::For::FullFile, conversion::CommandText::For::OrdinaryFile}) {
        SCOPED_TRACE(use == conversion::CommandText::For::FullFile ? "full" : "ordinary");
        // The temporary CommandText lives until the end of this full expression, so the references
        // and views taken from it inside expect_reading_for stay valid throughout the call.
        expect_reading_for(r, conversion::CommandText(r.command, conversion::compose_form, use));
    }
}

TEST(RunCommandReading, OrdinaryCommands)
{
    // Several rows detect a miscounted word through the image. If --log-opt plain did not consume
    // plain, that word would become the image instead of web; likewise -it and --rm must take
    // nothing, or nginx would be swallowed. For a repeated key the place and the value come from
    // different uses: a=1, b=2, a=3 gives a with 3, then b with 2.
    const Reading cases[] = {
        {"a single word is the image", "nginx", "nginx"},
        {"tagged image", "docker run nginx:latest", "nginx:latest"},
        {"image with a path", "docker run library/redis:7", "library/redis:7"},
        {"registry with a port", "docker run registry:80/team/app:1.2", "registry:80/team/app:1.2"},
        {"the last restart wins", "docker run --restart always --restart no web", "web", {}, {}, "no"},
        {"a repeated log key keeps its first place",
         "docker run --log-opt a=1 --log-opt b=2 --log-opt a=3 web",
         "web",
         {},
         {},
         {},
         {{"a", "3"}, {"b", "2"}}},
        {"a log option without '=' stores nothing but is consumed", "docker run --log-opt plain web", "web"},
        {"empty key and empty value",
         "docker run --log-opt =v --log-opt k= web",
         "web",
         {},
         {},
         {},
         {{"", "v"}, {"k", ""}}},
        {"skipped options and their values", "docker run -d --name web -e A=1 --network host -it --rm nginx", "nginx"},
    };
    for (const Reading& r : cases) {
        expect_reading(r);
    }
}

// Commands as people paste them from READMEs: each case once read wrongly.
TEST(RunCommandReading, CommandsAsPastedFromDocumentation)
{
    // Line-continuation marks differ by shell: a backslash, a backtick or a caret before the line
    // end joins the lines, with CRLF and trailing blanks allowed, while the backticked #optional
    // note disappears. Reading stops at the image, so the words of bash -c or server /data are not
    // taken as options. The byte-order mark stands in a literal of its own because a hex escape
    // takes as many hex digits as follow, and the d of docker would be read as part of \xBF.
    const Reading cases[] = {
        {"multi-line with backslashes and an #optional marker",
         "docker run -d \\\n"
         "  --name=plex \\\n"
         "  --net=host \\\n"
         "  -e PUID=1000 \\\n"
         "  -v /path/to/library:/config \\\n"
         "  -v /path/to/tv:/tv `#optional` \\\n"
         "  --restart unless-stopped \\\n"
         "  lscr.io/linuxserver/plex:latest\n",
         "lscr.io/linuxserver/plex:latest",
         {},
         {"/path/to/library:/config", "/path/to/tv:/tv"},
         "unless-stopped"},
        {"CRLF line ends and trailing blanks after the backslash",
         "docker run \\  \r\n  -p 8080:80 \\\r\n  httpd",
         "httpd",
         {"8080:80"}},
        {"PowerShell continuation",
         "docker run `\n  -p 1:1 `\r\n  -v C:\\Users\\me\\data:/data `\n  img",
         "img",
         {"1:1"},
         {"C:\\Users\\me\\data:/data"}},
        {"cmd continuation", "docker run ^\r\n -p 1:1 ^\r\n img", "img", {"1:1"}},
        {"a continuation mark never becomes a value", "docker run -p \\\n 80:80 nginx", "nginx", {"80:80"}},
        {"quoted path with spaces is kept whole",
         "docker run -v \"/my dir/data\":/data -v '/a b':/b img",
         "img",
         {},
         {"/my dir/data:/data", "/a b:/b"}},
        {"escaped space", "docker run -v /my\\ dir:/d img", "img", {}, {"/my dir:/d"}},
        {"the container's command is not read", "docker run -it --rm ubuntu bash -c 'ls -p 80:80'", "ubuntu"},
        {"command after the image",
         "docker run -d -p 9000:9000 minio/minio server /data",
         "minio/minio",
         {"9000:9000"}},
        {"sudo before docker", "sudo docker run -d -p 8080:80 nginx", "nginx", {"8080:80"}},
        {"docker container run", "docker container run --restart=always redis", "redis", {}, {}, "always"},
        {"podman, any letter case", "PODMAN Run -p 5432:5432 postgres", "postgres", {"5432:5432"}},
        {"winpty", "winpty docker run -it ubuntu", "ubuntu"},
        {"nerdctl, with its own option before run", "nerdctl -n k8s.io run -p 80:80 nginx", "nginx", {"80:80"}},
        {"finch", "finch run -v /srv:/srv nginx", "nginx", {}, {"/srv:/srv"}},
        {"bare arguments without docker run", "-p 80:80 nginx", "nginx", {"80:80"}},
        {"a comment line", "# start the proxy\ndocker run -p 80:80 traefik # the image\n", "traefik", {"80:80"}},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "docker run nginx",
         "nginx"},
        // Each quoted word is built in the word reader's buffer; every later one is longer,
        // so the buffer grows and would leave behind any value still pointing into it.
        {"quoted values outlive the words read after them",
         "docker run -p \"1:1\" -v '/a b:/b' --restart \"on-failure:3\" --log-opt 'tag=x y z' "
         "-e \"LONGER=the word reader's buffer grows\" -v '/c d:/d' "
         "-e 'EVEN_LONGER=so that the buffer has to move to a bigger allocation' \"my img\"",
         "my img",
         {"1:1"},
         {"/a b:/b", "/c d:/d"},
         "on-failure:3",
         {{"tag", "x y z"}}},
    };
    for (const Reading& r : cases) {
        expect_reading(r);
    }
}

TEST(RunCommandReading, EverySpellingOfAnOption)
{
    // In a group of short flags, the first letter that takes a value ends the group: -dp1:1 is the
    // flag d, then p with the value 1:1, and -dp takes the next word. One equals sign after the
    // letter is dropped, so -p=1:1 gives 1:1. A value is taken whatever it looks like, hence -p -v
    // img yields the port -v. In the row with mydocker runner, the letters of the phrase docker
    // run occur across two words but must not match: mydocker is the name, runner the image and
    // nginx its command.
    const Reading cases[] = {
        {"--publish value", "docker run --publish 1:1 img", "img", {"1:1"}},
        {"--publish=value", "docker run --publish=1:1 img", "img", {"1:1"}},
        {"-p value", "docker run -p 1:1 img", "img", {"1:1"}},
        {"-pvalue", "docker run -p1:1 img", "img", {"1:1"}},
        {"-p=value", "docker run -p=1:1 img", "img", {"1:1"}},
        {"flag group, value in the next word", "docker run -dp 1:1 img", "img", {"1:1"}},
        {"flag group, value joined", "docker run -dp1:1 img", "img", {"1:1"}},
        {"flag group ending in -v", "docker run -itv /a:/b ubuntu", "ubuntu", {}, {"/a:/b"}},
        {"--volume=value", "docker run --volume=/a:/b img", "img", {}, {"/a:/b"}},
        {"--restart=value", "docker run --restart=on-failure:3 img", "img", {}, {}, "on-failure:3"},
        {"--log-opt=key=value", "docker run --log-opt=max-size=1m img", "img", {}, {}, {}, {{"max-size", "1m"}}},
        {"a log value holding '='",
         "docker run --log-opt splunk-url=https://h/?a=b img",
         "img",
         {},
         {},
         {},
         {{"splunk-url", "https://h/?a=b"}}},
        {"flags with joined values", "docker run -d=true --rm=false --privileged img", "img"},
        {"value-taking short options", "docker run -e X -h host -u 1000 -w /app -m 1g -l a=b img", "img"},
        {"hidden aliases take values", "docker run --net host --net-alias a --dns-opt x img", "img"},
        {"-- ends the options", "docker run -p 1:1 -- -image-with-dash", "-image-with-dash", {"1:1"}},
        {"a value that looks like an option", "docker run -p -v img", "img", {"-v"}},
        {"the phrase inside a value stays", "docker run --name mydocker runner nginx", "runner"},
        {"duplicate ports and volumes are kept once, in first place",
         "docker run -p 80:80 -p 443:443 -p 80:80 -v /a:/a -v /a:/a img",
         "img",
         {"80:80", "443:443"},
         {"/a:/a"}},
    };
    for (const Reading& r : cases) {
        expect_reading(r);
    }
}

// Every option that `docker run --help` lists with a value, and its hidden aliases, takes
// the next word as its value, whatever its place in the option list.
TEST(RunCommandReading, EveryOptionWithAValueTakesTheNextWord)
{
    // The adjacent literals are joined into one string and split at blanks, so each line but the
    // last has to end in a space; without it, the last name of one line and the first of the next
    // would merge into one unknown option.
    std::istringstream names(
        "add-host annotation attach blkio-weight blkio-weight-device cap-add cap-drop cgroup-parent "
        "cgroupns cidfile cpu-count cpu-percent cpu-period cpu-quota cpu-rt-period cpu-rt-runtime "
        "cpu-shares cpus cpuset-cpus cpuset-mems detach-keys device device-cgroup-rule device-read-bps "
        "device-read-iops device-write-bps device-write-iops dns dns-opt dns-option dns-search "
        "domainname entrypoint env env-file expose gpus group-add health-cmd health-interval "
        "health-retries health-start-interval health-start-period health-timeout hostname "
        "io-maxbandwidth io-maxiops ip ip6 ipc isolation kernel-memory label label-file link "
        "link-local-ip log-driver log-opt mac-address memory memory-reservation memory-swap "
        "memory-swappiness mount name net net-alias network network-alias oom-score-adj pid pids-limit "
        "platform publish pull restart runtime security-opt shm-size stop-signal stop-timeout "
        "storage-opt sysctl tmpfs ulimit user userns uts volume volume-driver volumes-from workdir");
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        // If an option were taken for a flag without a value, the word value would become the
        // image, and the comparison with image would fail.
        const conversion::CommandText text("docker run --" + name + " value image", conversion::compose_form);
        EXPECT_EQ(text.project().containers.front().image, "image");
    }
}

// The ordinary file's reading keeps the first run's image, ports, -v volumes, restart and
// logging; of the rest only what its notices count: each option by name and number, that
// a command follows the image, the values of those keys that the shell computes, and how
// many runs there are.
TEST(RunCommandReading, OrdinaryFileKeepsWhatItWritesAndCounts)
{
    // The command mixes what is kept with what is only counted. Two options hold shell
    // substitutions: -u $(id -u) and -p $(x):80. Only the second belongs to a key this reading
    // keeps, so only it is expected among the computed values. Two more runs follow on their own
    // lines to be counted.
    const conversion::CommandText text("docker run -e A=1 -e B=2 --mount type=tmpfs,dst=/t -v /a:/a --name web "
                                       "-u $(id -u) -p $(x):80 --frob nginx sh -c 'echo hi'\n"
                                       "docker run -p 1:1 alpine\n"
                                       "docker run busybox\n",
                                       conversion::compose_form, conversion::CommandText::For::OrdinaryFile);
    const conversion::Project& project = text.project();
    // ASSERT stops the test here if there is no container, before front() is called on the list.
    // The two further runs appear only in the count of runs, not as containers.
    ASSERT_EQ(project.containers.size(), 1U);
    EXPECT_EQ(project.runs, 3U);
    const conversion::Container& first = project.containers.front();
    EXPECT_EQ(first.image, "nginx");
    EXPECT_TRUE(first.environment.empty());
    EXPECT_TRUE(first.name.empty());
    // The one port depends on $(x), whose result is known only to the shell, so it is not stored
    // as a port but noted in computed.
    EXPECT_TRUE(first.ports.empty());
    // The tmpfs given with --mount is not kept, which leaves -v /a:/a as the single mount.
    ASSERT_EQ(first.mounts.size(), 1U);
    EXPECT_EQ(first.mounts.front().short_form, "/a:/a");
    EXPECT_FALSE(first.command.empty());
    EXPECT_TRUE(first.not_carried.empty());
    std::vector<std::string> used;
    for (const conversion::OptionUse& use : first.options_used) {
        used.push_back(use.written + " " + std::to_string(use.count));
    }
    // Uses are listed in order of first appearance and under the spelling in the command, with
    // repeats added up: the two -e give one entry, -e 2. Even --frob is counted. The extra
    // parentheses around the expected vector are needed because the preprocessor would otherwise
    // split the braced list at its commas into several macro arguments.
    EXPECT_EQ(used, (std::vector<std::string>{"-e 2", "--mount 1", "-v 1", "--name 1", "-u 1", "-p 1", "--frob 1"}));
    ASSERT_EQ(first.computed.size(), 1U);
    // Here the option is expected under its long name, although the command says -p; options_used
    // above keeps the short spelling.
    EXPECT_EQ(first.computed.front().written, "--publish $(x):80");
}

// Lists gathered with their repeats and made unique in one pass keep what add() and set()
// would keep: each text once in its first place, a repeated key's last value; a later add()
// still knows every text.
TEST(Lists, MadeInOnePassKeepWhatAddAndSetKeep)
{
    // The vector is filled completely before its elements are handed on, since growing it later
    // would move the strings.
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i) {
        texts.push_back("text " + std::to_string(i));
    }
    std::vector<conversion::Text> gathered;
    std::vector<conversion::OrderedMap::Entry> pairs;
    // Round r gives every (r + 1)th text; the third gives text 6 without a value.
    constexpr std::array<conversion::Text, 3> rounds = {"round 0", "round 1", "round 2"};
    // Round 0 gives all 100 texts, round 1 the 50 with an even index and round 2 the 34 whose
    // index is a multiple of three, 184 entries in all. The last round to touch an index decides
    // its value: 1 keeps round 0, 2 gets round 1, 3 gets round 2, and 6, touched by all three,
    // ends without a value.
    for (std::size_t round = 0; round < rounds.size(); ++round) {
        for (std::size_t i = 0; i < texts.size(); i += round + 1) {
            gathered.emplace_back(texts[i]);
            pairs.emplace_back(texts[i], round == 2 && i == 6 ? std::optional<conversion::Text>() : rounds[round]);
        }
    }
    // Round 0 already names each text in order, so the first places are simply the order of texts.
    std::vector<conversion::Text> in_first_order(texts.begin(), texts.end());
    conversion::UniqueList list = conversion::UniqueList::of(gathered);
    EXPECT_EQ(list.items(), in_first_order);
    // The return value of add tells whether the text was new. A false here shows that the list
    // built in one pass knows its texts for later additions, not just for its own clean-up.
    EXPECT_FALSE(list.add(texts[42]));
    EXPECT_TRUE(list.add("new"));
    EXPECT_FALSE(list.add("new"));
    EXPECT_EQ(list.items().size(), 101U);

    conversion::OrderedMap map = conversion::OrderedMap::of(pairs);
    // The size is asserted, not merely expected, because the next lines index into the entries.
    ASSERT_EQ(map.entries().size(), 100U);
    EXPECT_EQ(map.entries()[1].second, "round 0");
    EXPECT_EQ(map.entries()[2].second, "round 1");
    EXPECT_EQ(map.entries()[3].second, "round 2");
    // A later entry without a value replaces the earlier round 1; a missing value is a value like
    // the others and does not mean that the old one stays.
    EXPECT_EQ(map.entries()[6].second, std::nullopt);
    // Setting a known key changes its value in place, so index 7 still holds it afterwards; a new
    // key goes to the end and brings the size to 101.
    map.set(texts[7], "later");
    map.set("new", std::nullopt);
    ASSERT_EQ(map.entries().size(), 101U);
    EXPECT_EQ(map.entries()[7].second, "later");
    EXPECT_EQ(map.entries().back().first, "new");
}

// A run that repeats its ports, volumes, log options and variables thousands of times, so
// that their repeats are dropped many times while it is read, keeps what one pass over it
// would: each port and -v volume once, in its first place, every --mount, and each key's
// last value.
TEST(RunCommandReading, RepeatsDroppedWhileReadingKeepFirstPlacesAndLastValues)
{
    // One --mount stands before the repeats and another after them, so dropping duplicates in
    // between can neither lose nor reorder them unnoticed.
    std::string command = "docker run -p 1:1 --mount type=tmpfs,dst=/first";
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        // Each turn repeats two ports, one volume, one log key and two variables. B is given
        // without a value each time, and A and k get a new value on each turn.
        command += " -p 2:2 -v /a:/a -p 1:1 --log-opt k=v" + n + " -e A=" + n + " -e B";
    }
    command += " -v /b:/b --mount type=tmpfs,dst=/last -e A=end nginx";
    const conversion::CommandText text(command, conversion::compose_form);
    const conversion::Container& run = text.project().containers.front();
    // Inside the loop 2:2 comes before 1:1, but 1:1 was already given ahead of the loop and so
    // keeps the first place.
    EXPECT_EQ(run.ports.items(), (std::vector<conversion::Text>{"1:1", "2:2"}));
    // The four are the first --mount, /a:/a once out of 5000, /b:/b and the last --mount, in that
    // order. A set long_form marks those written with --mount.
    ASSERT_EQ(run.mounts.size(), 4U);
    EXPECT_NE(run.mounts[0].long_form, nullptr);
    EXPECT_EQ(run.mounts[1].short_form, "/a:/a");
    EXPECT_EQ(run.mounts[2].short_form, "/b:/b");
    EXPECT_NE(run.mounts[3].long_form, nullptr);
    ASSERT_EQ(run.logging.options.entries().size(), 1U);
    // The loop runs from 0 to 4999, so v4999 is the last value given for k. A ends differently,
    // because the command sets it once more after the loop.
    EXPECT_EQ(run.logging.options.entries()[0].second, "v4999");
    ASSERT_EQ(run.environment.entries().size(), 2U);
    EXPECT_EQ(run.environment.entries()[0], (conversion::OrderedMap::Entry{"A", "end"}));
    EXPECT_EQ(run.environment.entries()[1], (conversion::OrderedMap::Entry{"B", std::nullopt}));
}

TEST(Names, FollowComposeRules)
{
    struct Case
    {
        const char* image;
        const char* service;
        const char* project;
    };
    // Both names use the image up to its first colon, so registry:80/team/app:1.2 comes down to
    // registry, without its path. Characters that are not allowed become dashes, one for each
    // character and not for each byte. The service name keeps capitals, dots and a leading
    // underscore; the project name is stricter: My_App becomes my_app, lscr.io becomes lscr-io,
    // and _private-x loses its first character. A lone dash leaves the project name empty.
    const Case cases[] = {
        {"nginx:1.25", "nginx", "nginx"},
        {"library/redis:7", "library-redis", "library-redis"},
        {"lscr.io/linuxserver/plex", "lscr.io-linuxserver-plex", "lscr-io-linuxserver-plex"},
        {"registry:80/team/app:1.2", "registry", "registry"},
        {"My_App", "My_App", "my_app"},
        {"_private/x", "_private-x", "private-x"},
        {"ghcr.io/\xC3\xBCser/app", "ghcr.io--ser-app", "ghcr-io--ser-app"}, // ü is one character
        {"app@sha256:abc", "app-sha256", "app-sha256"},
        {"-", "-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(conversion::generate_service_name(c.image), c.service);
        EXPECT_EQ(conversion::generate_project_name(c.image), c.project);
    }
}

TEST(Conversion, FailsWithADescriptionForTheUser)
{
    struct Case
    {
        const char* command;
        ConversionError::Reason reason;
    };
    // NoImage means that no word was left to be the image; NoName means that there is one, but it
    // holds no letter or digit before the colon. That is why "" in quotes is NoName: it is a word,
    // though an empty one. In nginx docker run, reading starts after the phrase, where nothing
    // follows.
    const Case cases[] = {
        {"", ConversionError::Reason::NoImage},
        {" \t\n", ConversionError::Reason::NoImage},
        {"docker run", ConversionError::Reason::NoImage},
        {"docker  run", ConversionError::Reason::NoImage},
        {"docker run -d", ConversionError::Reason::NoImage},
        {"docker run -p nginx", ConversionError::Reason::NoImage}, // nginx is the port
        {"docker run --name", ConversionError::Reason::NoImage},
        {"nginx docker run", ConversionError::Reason::NoImage},
        {"docker run :latest", ConversionError::Reason::NoName},
        {"docker run -- ___", ConversionError::Reason::NoName},
        {"docker run \"\"", ConversionError::Reason::NoName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The exception is caught by hand because its reason has to be compared too. ADD_FAILURE
        // is not fatal, so a command that converts unexpectedly is reported and the loop goes on.
        try {
            parse_docker_run(c.command);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.reason(), c.reason);
        }
    }

    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses. The full wording is fixed here, so a changed message needs a change in this test
    // as well.
    EXPECT_STREQ(ConversionError(ConversionError::Reason::NoImage).what(),
                 "В командата няма образ (image). Поставете цяла команда docker run, "
                 "в която след опциите стои името на образа, например: docker run -d -p 80:80 nginx");
    EXPECT_STREQ(ConversionError(ConversionError::Reason::NoName).what(),
                 "Образът в командата няма име. Частта преди „:“ трябва да съдържа буква или цифра, "
                 "например nginx:latest.");
}

} // namespace
