/*
 * Converts shell text with parse_docker_run, asked to carry over every option, and compares the
 * Compose file it returns with expected text. Where a test walks a table, a row pairs a command
 * with the outcome it needs, and the row's name or text goes into the trace so that a failure
 * tells which row it was. Expected fragments include line breaks and indentation, so a change in
 * YAML layout or key order breaks them just as a change in meaning does. The last two tests also
 * use the ordinary conversion, which reads only the first docker run. The tests share two helpers
 * and no state.
 */
#include "conversion_error.h"
#include "converter.h"
#include "model/run_options.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

using conversion::Carry;
using conversion::ConversionError;

// Returns the whole file as one string. Failures come out as a ConversionError that is not caught
// here, so in the tests that expect a file an unexpected failure ends the whole test, not just the
// current row.
std::string convert_all(const std::string& command)
{
    // The designated initializer sets this one field and leaves the rest of the options at their
    // defaults.
    return conversion::parse_docker_run(command, {.all_options = true});
}

// The service names of a file, in order.
std::vector<std::string> services_of(const std::string& compose)
{
    // Starts at the section's own line, so the file's header is not searched and the line break
    // after "services:" can begin the first match. Without such a line find returns npos and
    // substr throws std::out_of_range. The string is a named local because the regex iterators
    // below point into it.
    const std::string services = compose.substr(compose.find("services:\n"));
    // A service line has exactly two spaces, then a name that starts with neither a space nor #,
    // and ends right after its colon. Deeper keys fail on the third space, and "  name: value"
    // fails because text follows the colon. A match takes both line breaks around it, so two such
    // lines in a row would give only the first; the keys under a service keep them apart.
    const std::regex service_line("\n  ([^ #][^:\n]*):\n");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(services.begin(), services.end(), service_line); it != std::sregex_iterator();
         ++it) {
        // Group 1 is the name alone, without the indentation and the colon.
        names.push_back((*it)[1]);
    }
    // Top-level volumes and networks follow the services without indentation.
    return names;
}

// Every option docker run has either goes to its Compose key or is named in the comment;
// none is dropped without a word.
TEST(FullConversion, EveryOptionOfTheTableLandsSomewhere)
{
    // Walks the converter's own option table, so an option added there is tested here without a
    // new row. The command is built from the long name: an option "label" that takes a value gives
    // "docker run --label value=1 image".
    for (const conversion::RunOption& option : conversion::run_options()) {
        SCOPED_TRACE(option.name);
        // The value has the form key=value, so it can be read as one text or list item and also be
        // split into a key and a value. A flag gets no value, since the next word would then be
        // taken for the image.
        const std::string value = option.takes_value ? " value=1" : "";
        const std::string compose = convert_all("docker run --" + std::string(option.name) + value + " image");
        // There is no default branch: a new kind of Carry would pass through unchecked until it
        // gets a case here.
        switch (option.carry) {
        // The key is looked for at the start of a line with four spaces, which is the level of a
        // service's direct children; the same word nested deeper or inside a comment does not
        // count. The Compose key can differ from the option's name, as mem_limit does for -m.
        case Carry::Text:
        case Carry::Flag:
        case Carry::List:
        case Carry::Map:
            // A link to a container outside the file is an external link.
            EXPECT_TRUE(compose.find("\n    " + std::string(option.key.name) + ":") != std::string::npos ||
                        compose.find("\n    external_" + std::string(option.key.name) + ":") != std::string::npos)
                << compose;
            break;
        // The Bulgarian heading says "not carried over". Both the heading and the option's long
        // name have to be there, so a comment that forgets to name the option fails.
        case Carry::NotCarried:
            EXPECT_NE(compose.find("# Не са пренесени"), std::string::npos) << compose;
            EXPECT_NE(compose.find("--" + std::string(option.name)), std::string::npos) << compose;
            break;
        // Looks for # anywhere in the file, so the option may not be reported as left out, and no
        // other comment may appear either.
        case Carry::NotNeeded:
            EXPECT_EQ(compose.find('#'), std::string::npos) << compose;
            break;
        case Carry::Own:
            break; // each has its own case below
        }
    }
}

// The rows take options whose value is split, renamed or given a unit on its way to the file:
// --stop-timeout 30 becomes 30s, and --ulimit nofile=1024:2048 becomes a soft and a hard limit,
// while nproc=512 stays a single number.
TEST(FullConversion, OptionsWithShapesOfTheirOwn)
{
    struct Case
    {
        const char* name;
        // Written as typed in a shell, so quotes are read twice where they nest. For --gpus the
        // single quotes go first, and the double quotes left inside keep "device=0,1" one field in
        // spite of its comma; it then gives the ids 0 and 1.
        std::string command;
        std::string fragment; // a part of the service, from its first key on
    };
    const Case cases[] = {
        {"environment, a variable passed on, and a literal $", "docker run -e A=1 --env B='x$y' -e C -e A=2 img",
         "    environment:\n      A: 2\n      B: x$$y\n      C:\n"},
        {"the command after the image, as a list", "docker run img sh -c 'echo $HOME'",
         "    command:\n      - sh\n      - -c\n      - echo $$HOME\n"},
        {"the entrypoint, as a list", "docker run --entrypoint /bin/sh img", "    entrypoint:\n      - /bin/sh\n"},
        {"network modes", "docker run --network host img", "    network_mode: host\n"},
        {"another container's network", "docker run --net container:web img", "    network_mode: container:web\n"},
        {"a network with its alias and address", "docker run --network backend --network-alias api --ip 172.20.0.5 img",
         "    networks:\n      backend:\n        aliases:\n          - api\n        ipv4_address: 172.20.0.5\n"},
        {"GPUs as a device reservation", "docker run --gpus '\"device=0,1\",capabilities=compute' img",
         "    deploy:\n      resources:\n        reservations:\n          devices:\n            - capabilities:\n"
         "                - compute\n                - gpu\n              device_ids:\n                - '0'\n"
         "                - '1'\n"},
        {"ulimits, soft and hard or one value", "docker run --ulimit nofile=1024:2048 --ulimit nproc=512 img",
         "    ulimits:\n      nofile:\n        soft: 1024\n        hard: 2048\n      nproc: 512\n"},
        {"a health check",
         "docker run --health-cmd 'curl -f http://x || exit 1' --health-retries 3 --health-timeout 5s img",
         "    healthcheck:\n      test:\n        - CMD-SHELL\n        - curl -f http://x || exit 1\n      timeout: 5s\n"
         "      retries: 3\n"},
        {"no health check", "docker run --no-healthcheck img", "    healthcheck:\n      disable: true\n"},
        {"stop timeout in seconds", "docker run --stop-timeout 30 img", "    stop_grace_period: 30s\n"},
        {"a bind mount from the current directory",
         "docker run --mount type=bind,src=\"$(pwd)\"/cfg,dst=/cfg,ro,bind-propagation=rslave img",
         "    volumes:\n      - type: bind\n        source: ./cfg\n        target: /cfg\n        read_only: true\n"
         "        bind:\n          propagation: rslave\n"},
        {"a tmpfs mount's mode, octal in docker", "docker run --mount type=tmpfs,dst=/t,tmpfs-mode=1770 img",
         "    volumes:\n      - type: tmpfs\n        target: /t\n        tmpfs:\n          mode: 1016\n"},
        {"block I/O limits", "docker run --blkio-weight 300 --device-read-bps /dev/sda:1mb img",
         "    blkio_config:\n      weight: 300\n      device_read_bps:\n        - path: /dev/sda\n          rate: "
         "1mb\n"},
        {"flag groups and flags set to false", "docker run -itd --privileged=false --init img",
         "    stdin_open: true\n    tty: true\n    init: true\n"},
        {"labels without a value", "docker run -l a=b -l c img", "    labels:\n      a: b\n      c: ''\n"},
        {"an unknown option is named", "docker run --frobnicate img",
         "    # Не са пренесени, защото Compose няма такава настройка: --frobnicate\n"},
        {"a key of the command cannot end the comment's line",
         "docker run --mount \"type=bind,x\nprivileged: true\n#=1\" img",
         "    # Не са пренесени, защото Compose няма такава настройка: --mount x?privileged??true??\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string compose = convert_all(c.command);
        // Finds the fragment anywhere in the file. That proves its lines are there, adjacent and
        // in order, but not that the service has no other keys.
        EXPECT_NE(compose.find(c.fragment), std::string::npos) << compose;
    }
}

// What the file makes Compose ask for is the container docker run would start: values the
// shell computes, the forms newer docker clients accept, and what the text itself sets.
TEST(FullConversion, StartsTheContainerDockerWould)
{
    // Unlike the table before, a row can ask for several parts of the file, among them top-level
    // sections and comments, and can also forbid text.
    struct Case
    {
        const char* name;
        std::string command;
        std::vector<std::string> fragments; // parts of the file, in this order
        // Text that may not occur anywhere, for options that must be left out and not merely
        // reported. With --memory-swap -1 the comment names the option, and memswap_limit must be
        // missing. Entries such as "      TZ:" keep their indentation and colon so that they do
        // not match the comment's "--env TZ=". Rows without such a check leave the list out.
        std::vector<std::string> absent = {};
    };
    // Expected values follow the shell's own rules. OTHER=1 before docker run reaches docker's
    // environment but not the $OTHER on the same line, so that stays a variable, while W=4 in the
    // same position is passed on by -e W. Z=3 without export is not passed on, so Z is written
    // without a value. The current directory is "." as a volume's source and ${PWD} elsewhere;
    // other substitutions cannot be written, so their option is left out and named in the comment.
    const Case cases[] = {
        {"the current directory outside a volume's source is ${PWD}",
         "docker run -v $(pwd):$(pwd) -w `pwd` -e DIR=\"$PWD/x\" -v \"/$(pwd)/data\":/data img",
         {"      - .:${PWD}\n      - /${PWD}/data:/data\n", "    working_dir: ${PWD}\n", "      DIR: $PWD/x\n"}},
        {"a lone -v $(pwd) is a path in the container",
         "docker run -v $(pwd) -v $PWD img",
         {"    volumes:\n      - ${PWD}\n      - $PWD\n"}},
        {"a value the shell computes leaves its option out, named with its text",
         "docker run -u $(id -u):$(id -g) -e TZ=\"$(cat /etc/timezone)\" -e A=1 img",
         {"    environment:\n      A: 1\n",
          "    # Не са пренесени, защото стойността им се изчислява от обвивката (попълнете я): --user $(id -u):$(id "
          "-g), --env TZ=$(cat /etc/timezone)\n"},
         {"    user:", "      TZ:"}},
        {"the command after the image with a computed word is left out",
         "docker run img echo `date`",
         {"(попълнете я): командата след образа: echo `date`\n"},
         {"command:"}},
        {"--add-host NAME=IP and NAME:[IPv6]",
         "docker run --add-host db=10.0.0.2 --add-host v6:[::1] img",
         {"    extra_hosts:\n      - db:10.0.0.2\n      - v6:::1\n"}},
        {"unlimited swap has no Compose value",
         "docker run --memory-swap -1 -m 1g img",
         {"    mem_limit: 1g\n", "настройка: --memory-swap -1\n"},
         {"memswap_limit"}},
        {"docker's long form of --publish",
         "docker run -p published=8080,target=80,protocol=udp -p target=443 img",
         {"    ports:\n      - 8080:80/udp\n      - 443\n"}},
        {"a ~ the shell expands is the home folder, but in a volume's source",
         "docker run -w ~ -e DATA=~/d -e X=a~b -v ~/a:/a img",
         {"    volumes:\n      - ~/a:/a\n", "    working_dir: ${HOME}\n", "      DATA: ${HOME}/d\n      X: a~b\n"}},
        {"a variable the text sets is written as its value",
         "VERSION=1.25\nexport PORT=8080 NAME=web-$VERSION\nOTHER=1 docker run -p $PORT:80 --name $NAME "
         "-e O=$OTHER -e H=$HOME nginx:${VERSION:-latest}",
         {"    image: nginx:1.25\n    ports:\n      - 8080:80\n", "    container_name: web-1.25\n",
          "      O: $OTHER\n      H: $HOME\n"}},
        {"cmd's set NAME=value is used where %NAME% or $NAME stands, and passed on by -e NAME",
         "@echo off\r\nset TAG=3.9\r\nSET \"DATA=C:\\My Data\"\r\nset LOG=a b\r\nset -e\r\nset /a N=1+1\r\n"
         "docker run -v %DATA%:/data -e LOG -e N=%N% -e U=%UNSET% python:%TAG%",
         {"    image: python:3.9\n", "      - C:\\My Data:/data\n",
          "      LOG: a b\n      N: '%N%'\n      U: '%UNSET%'\n"}},
        {"PowerShell's $name = value and $env:NAME = value are used, and $env:NAME is passed on",
         "$port = 8080\n$tag='1.25'\n${dir} = \"$env:USERPROFILE\\site\"\n$env:TZ = \"Europe/Sofia\"\n$n = Get-Random "
         "9\n"
         "docker run -p ${port}:80 -v ${dir}:/usr/share/nginx/html -e TZ -e T=$env:TZ -e N=$n nginx:$tag",
         {"    image: nginx:1.25\n    ports:\n      - 8080:80\n    volumes:\n      - "
          "${USERPROFILE}\\site:/usr/share/nginx/html\n",
          "      TZ: Europe/Sofia\n      T: Europe/Sofia\n      N: $n\n"}},
        {"a positional parameter with a default is its default; one without is the shell's",
         "docker run --name ${2:-web} -e MODE=$1 -e ALL=\"$*\" -p ${PORT:-8080}:80 app:${1:-latest}",
         {"    image: app:latest\n", "    container_name: web\n", "(попълнете я): --env MODE=$1, --env ALL=$*\n"},
         {"      MODE:", "      ALL:"}},
        {"a default holding a substitution gets its own Compose form",
         "BASE=\"${BASE:-$(pwd)}\"\ndocker run -v \"${BASE}/etc:/etc/x\" -e W=${W:-`pwd`} -e T=${TZ:-$(cat /etc/tz)} "
         "img",
         {"      - ${BASE:-${PWD}}/etc:/etc/x\n", "      W: ${W:-${PWD}}\n", "--env T=${TZ:-$(cat /etc/tz)}\n"},
         {"      T:"}},
        {"defaults nest", "docker run -v ${A:-${B:-$(pwd)}}:/x img", {"      - ${A:-${B:-${PWD}}}:/x\n"}},
        {"-e NAME passes on what the text exported or set for docker alone",
         "export X=1\nY=2; export Y\nZ=3\nW=4 docker run -e X -e Y -e Z -e W --env-file $(pwd)/app.env img",
         {"    environment:\n      X: 1\n      Y: 2\n      Z:\n      W: 4\n    env_file:\n      - ./app.env\n"}},
        {"podman's network modes",
         "podman run --network slirp4netns:port_handler=slirp4netns img",
         {"    network_mode: slirp4netns:port_handler=slirp4netns\n"},
         {"networks:"}},
        {"a network named by a variable has a plain key",
         "docker run --network $NET --network my.net img",
         {"    networks:\n      NET: {}\n      my.net: {}\n",
          "networks:\n  NET:\n    name: $NET\n    external: true\n  my.net:\n    name: my.net\n"}},
        {"podman's own options never take the image",
         "podman run --pod mypod --secret db_pass,target=/run/pw --userns keep-id --replace img",
         {"    image: img\n", "    secrets:\n      - source: db_pass\n        target: /run/pw\n",
          "    userns_mode: keep-id\n", "настройка: --pod\n",
          "secrets:\n  db_pass:\n    name: db_pass\n    external: true\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string compose = convert_all(c.command);
        // The search for a fragment starts where the previous one ended, so fragments must appear
        // in the listed order and cannot overlap.
        std::size_t from = 0;
        for (const std::string& fragment : c.fragments) {
            const std::size_t at = compose.find(fragment, from);
            EXPECT_NE(at, std::string::npos) << fragment << "\n" << compose;
            // After a miss the position stays where it was, so later fragments are still checked
            // and reported. Adding the size to npos would wrap round to a small offset and lose
            // the order.
            from = at == std::string::npos ? from : at + fragment.size();
        }
        for (const std::string& absent : c.absent) {
            // Searches the whole file from its beginning, comments included, whatever the
            // fragments matched.
            EXPECT_EQ(compose.find(absent), std::string::npos) << absent << "\n" << compose;
        }
    }
}

// docker network create and docker volume create keep their options in the declarations.
TEST(FullConversion, CreatedNetworksAndVolumesKeepTheirOptions)
{
    const std::string compose = convert_all(
        "docker network create -d macvlan --subnet 192.168.1.0/24 --gateway 192.168.1.1 --ip-range 192.168.1.128/25 "
        "--aux-address router=192.168.1.2 -o parent=eth0 --internal --ipv6 --attachable --label team=a lan\n"
        "docker volume create -d local -o type=nfs -o o=addr=10.0.0.1,rw -o device=:/export --label b=c nfs\n"
        "docker run --network lan --ip 192.168.1.130 -v nfs:/data --mount "
        "type=volume,src=cache,dst=/c,volume-driver=local,volume-opt=type=tmpfs img");
    // Created volumes come before those known only from a mount. The explicit name keeps Compose
    // from putting the project's name in front of the volume's.
    EXPECT_NE(compose.find("\nvolumes:\n  nfs:\n    name: nfs\n    driver: local\n    driver_opts:\n      type: nfs\n"
                           "      o: addr=10.0.0.1,rw\n      device: :/export\n    labels:\n      b: c\n"
                           "  cache:\n    name: cache\n    driver: local\n    driver_opts:\n      type: tmpfs\n"),
              std::string::npos)
        << compose;
    // The four address options end up in a single ipam entry, in the order subnet, range, gateway,
    // auxiliary addresses, which is not the order they were typed in. There is no "external:
    // true", because the text creates this network itself.
    EXPECT_NE(compose.find("\nnetworks:\n  lan:\n    name: lan\n    driver: macvlan\n    driver_opts:\n"
                           "      parent: eth0\n    ipam:\n      config:\n        - subnet: 192.168.1.0/24\n"
                           "          ip_range: 192.168.1.128/25\n          gateway: 192.168.1.1\n"
                           "          aux_addresses:\n            router: 192.168.1.2\n    internal: true\n"
                           "    enable_ipv6: true\n    attachable: true\n    labels:\n      team: a\n"),
              std::string::npos)
        << compose;
}

// Covers where one command ends and the next begins, and how a service gets its name: from --name
// if usable, otherwise from the image.
TEST(FullConversion, SeveralCommandsBecomeSeveralServices)
{
    struct Case
    {
        const char* name;
        std::string text;
        // The complete list in file order, so an extra, missing or misplaced service fails the
        // row.
        std::vector<std::string> services;
    };
    // Characters that do not fit a service name become dashes: "se cond" gives "se-cond", and
    // "$(docker build -q .)" gives "--docker-build--q-.-". A taken name gets a number, so an image
    // "app" after a container named "app" becomes "app-2". Before the image a line break does not
    // end the command if options or the image follow; after the image it does. A run inside a
    // substitution is listed before the command that holds it, as the shell would start it first.
    const Case cases[] = {
        {"one service per docker run", "docker run -d redis\ndocker run -d postgres", {"redis", "postgres"}},
        {"control operators end commands",
         "docker pull a && docker run a; docker run b | tee x & docker run c",
         {"a", "b", "c"}},
        {"a forgotten backslash before the image", "docker run -d\n  -p 80:80\n  nginx\necho done", {"nginx"}},
        {"a line break after the image ends the command", "docker run nginx\n-p 80:80", {"nginx"}},
        {"a redirection ends the arguments", "docker run img serve > log.txt 2>&1", {"img"}},
        {"a service takes its container's name",
         "docker run --name first app\ndocker run --name 'se cond' app",
         {"first", "se-cond"}},
        {"a name the text set in a variable is its value; one Compose fills in is as typed",
         "N=db\ndocker run --name $N redis\n$name = \"web\"\ndocker run --name $name nginx\ndocker run --name x-$U app",
         {"db", "web", "x--U"}},
        {"the same name twice: a number", "docker run --name app nginx\ndocker run app", {"app", "app-2"}},
        {"the same image twice without a name: a number",
         "docker run app\ndocker run app\ndocker run app",
         {"app", "app-2", "app-3"}},
        {"other commands are passed over", "cd /srv\nsudo docker pull nginx\nsudo docker run nginx", {"nginx"}},
        {"a text without docker run is one command's arguments", "-p 80:80 nginx", {"nginx"}},
        {"a run inside $(...) or backticks runs first",
         "docker inspect $(docker run -d --name cache redis:7) | grep IPAddress\nID=`docker run -d db`\n"
         "docker run --link \"$(docker run -d --name a alpine)\":x app",
         {"cache", "db", "a", "app"}},
        {"a text whose only docker word is inside $(...)", "CID=$(docker run -d --name db postgres)", {"db"}},
        {"a substitution among the options is no image; alone, it is",
         "docker run -d $(for d in dri; do echo \"--device /dev/$d\"; done) jellyfin\ndocker run --rm \"$(docker build "
         "-q .)\"",
         {"jellyfin", "--docker-build--q-.-"}},
        {"a placeholder --name keeps the image's name", "docker run --name <container-name> nginx", {"nginx"}},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(services_of(convert_all(c.text)), c.services);
    }

    const std::string compose = convert_all("docker run -d redis\ndocker run -d postgres");
    // The leading line break ties the match to the top-level key; without it "container_name:
    // redis" would match as well.
    EXPECT_NE(compose.find("\nname: redis\n"), std::string::npos) << "the project is named after the first";
}

TEST(FullConversion, DeclaresNetworksAndVolumes)
{
    // Mixes resources the text creates ("made", "data") with ones it only uses ("cache", "m",
    // "outside"). The --mount has no type and counts as a volume, as it does in docker.
    const std::string compose = convert_all("docker network create -d bridge made\n"
                                            "docker volume create data\n"
                                            "docker run --network made -v data:/d -v cache:/c --mount src=m,dst=/m a\n"
                                            "docker run --network outside b");
    // The created volume comes first and the others follow in order of use, with no mark that they
    // must already exist.
    EXPECT_NE(compose.find("\nvolumes:\n  data:\n    name: data\n  cache:\n    name: cache\n  m:\n    name: m\n"),
              std::string::npos)
        << compose;
    // A network that is joined but not created is external: Compose then expects to find it and
    // does not create it.
    EXPECT_NE(compose.find("\nnetworks:\n  made:\n    name: made\n    driver: bridge\n"
                           "  outside:\n    name: outside\n    external: true\n"),
              std::string::npos)
        << compose;
}

// --link, --volumes-from and --network container: refer to a service of the file where
// one has that container name, and to a container started elsewhere otherwise.
TEST(FullConversion, ContainerNamesOfTheFileBecomeServices)
{
    // Only "db" is a container of this text; "cache" and "other" are not, so each option is seen
    // with a name from inside the file, from outside it, or both.
    const std::string compose = convert_all("docker run --name db postgres\n"
                                            "docker run --link db --link cache:c --volumes-from db:ro "
                                            "--volumes-from other --network container:db app");
    // The same reference changes form with the place of its container: "db" becomes a link with
    // itself as alias and "service:db" as a network mode, while "other" needs the prefix
    // "container:". Each fragment is searched from the start, so their order is not tested.
    for (const char* fragment :
         {"    network_mode: service:db\n", "    links:\n      - db:db\n", "    external_links:\n      - cache:c\n",
          "    volumes_from:\n      - db:ro\n      - container:other\n"}) {
        EXPECT_NE(compose.find(fragment), std::string::npos) << fragment << "\n" << compose;
    }
}

// Both conversions fail alike, and a text of docker commands without a run says which
// command it found.
TEST(FullConversion, FailsLikeTheOrdinaryConversion)
{
    struct Failure
    {
        const char* text;
        ConversionError::Reason reason;
        // The command as the error message quotes it; the rows with NoRun set it.
        const char* named = "";
    };
    // A docker run without an image is NoImage even after another docker command; NoRun is for
    // texts with no run at all. The command named is the first one found, without sudo or a path:
    // "docker ps; docker build ." names "docker ps", and "/usr/bin/podman" names "podman".
    const Failure failures[] = {
        {"", ConversionError::Reason::NoImage},
        {"docker run -d", ConversionError::Reason::NoImage},
        {"docker pull nginx && docker run -d", ConversionError::Reason::NoImage},
        {"docker pull nginx", ConversionError::Reason::NoRun, "„docker pull“"},
        {"docker network create x", ConversionError::Reason::NoRun, "„docker network create“"},
        {"docker ps; docker build .", ConversionError::Reason::NoRun, "„docker ps“"},
        {"docker-compose up -d", ConversionError::Reason::NoRun, "„docker-compose up“"},
        {"sudo docker compose up", ConversionError::Reason::NoRun, "„docker compose“"},
        {"/usr/bin/podman", ConversionError::Reason::NoRun, "„podman“"},
        {"finch pull nginx", ConversionError::Reason::NoRun, "„finch pull“"},
        {"docker run nginx\ndocker run :x", ConversionError::Reason::NoName},
    };
    for (const Failure& failure : failures) {
        for (const bool all_options : {false, true}) {
            SCOPED_TRACE(std::string(failure.text) + (all_options ? " (all options)" : ""));
            try {
                conversion::parse_docker_run(failure.text, {.all_options = all_options});
                // The NoName row may convert in ordinary mode, since its nameless image ":x"
                // belongs to the second run, which that mode does not read. The other rows must
                // throw in both modes.
                if (all_options || failure.reason != ConversionError::Reason::NoName) {
                    // Records the failure without leaving the test, so the remaining rows and
                    // modes still run.
                    ADD_FAILURE() << "converted";
                }
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.reason(), failure.reason);
                EXPECT_NE(std::string_view(e.what()).find(failure.named), std::string_view::npos) << e.what();
            }
        }
    }
}

// Unchecked, the text is read as it always was: the first docker run, its four options.
TEST(FullConversion, TheOrdinaryConversionIsUnchanged)
{
    // Holds options the ordinary file does not write (-e and --name) and a second run that it does
    // not read.
    const std::string text = "docker run -e A=1 --name web -p 80:80 nginx\ndocker run redis";
    // Compares the complete file, so even an extra comment or blank line fails. The project and
    // the service are both named after the image, although the text gives --name web.
    EXPECT_EQ(conversion::parse_docker_run(text),
              "version: '3.8'\n\nname: nginx\n\nservices:\n  nginx:\n    image: nginx\n    ports:\n      - 80:80\n");
}

} // namespace
