#include "model/project_reader.h"
#include "writing/compose_form.h"
#include "writing/file_plan.h"
#include "writing/written_values.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using conversion::CommandText;
using conversion::FilePlan;
using conversion::LeftOut;
using conversion::LeftOutReason;

std::vector<std::string> strings(const std::vector<conversion::Text>& texts)
{
    return {texts.begin(), texts.end()};
}

// What is left out, as "reason:written(count)", in the plan's order.
std::vector<std::string> left_out(const std::vector<LeftOut>& records)
{
    std::vector<std::string> shown;
    for (const LeftOut& record : records) {
        const char* const reasons[] = {"full", "no key", "computed", "no container", "later"};
        shown.push_back(std::string(reasons[static_cast<int>(record.reason)]) + ":" + std::string(record.written) +
                        "(" + std::to_string(record.count) + ")");
    }
    return shown;
}

std::vector<std::string> key_names(const conversion::PlannedService& service)
{
    std::vector<std::string> names;
    for (const conversion::ServiceKey& key : service.keys) {
        names.emplace_back(key.name);
    }
    return names;
}

// A network created and one only joined, by two services; volumes created, named and
// bound; a secret used twice; and what Compose cannot say, the shell computes, or is no
// container. The writer and the notices both take these lists from the plan.
constexpr std::string_view two_runs = "docker network create front\n"
                                      "docker volume create cache\n"
                                      "docker pull nginx\n"
                                      "podman run --network front --network back --secret key -v data:/d "
                                      "-v ./site:/s --env-file ./web.env --user $(id -u) --attach stdout nginx\n"
                                      "podman run --network back --secret key --mount type=volume,src=logs,dst=/l "
                                      "-v cache:/c -v /srv:/srv redis";

TEST(FilePlan, FullFileDeclaresWhatItsServicesUseAndSaysWhatItLeavesOut)
{
    const CommandText read{std::string(two_runs), conversion::compose_form, CommandText::For::FullFile};
    const FilePlan plan = conversion::plan_file(read.project(), CommandText::For::FullFile);

    ASSERT_EQ(plan.services.size(), 2U);
    EXPECT_EQ(plan.services[0].name, "nginx");
    EXPECT_EQ(plan.services[1].name, "redis");
    EXPECT_EQ(plan.services[0].keys.size(), conversion::service_keys().size());
    EXPECT_TRUE(plan.services[0].commented);

    ASSERT_EQ(plan.created_networks.size(), 1U);
    EXPECT_EQ(plan.created_networks[0].name, "front");
    EXPECT_EQ(strings(plan.external_networks), std::vector<std::string>{"back"});

    std::vector<std::string> volumes;
    for (const conversion::VolumeDeclaration& volume : plan.volumes) {
        volumes.emplace_back(volume.name);
        EXPECT_EQ(volume.created != nullptr, volume.name == "cache") << volume.name;
        EXPECT_EQ(volume.mount != nullptr, volume.name == "logs") << volume.name;
    }
    EXPECT_EQ(volumes, (std::vector<std::string>{"cache", "data", "logs"}));
    ASSERT_EQ(plan.secrets.size(), 1U);
    EXPECT_EQ(plan.secrets[0].name, "key");
    EXPECT_EQ(strings(plan.env_files), std::vector<std::string>{"./web.env"});
    EXPECT_EQ(strings(plan.relative_sources), std::vector<std::string>{"./site"});

    EXPECT_EQ(left_out(plan.services[0].left_out),
              (std::vector<std::string>{"no key:--attach (-a)(1)", "computed:--user $(id -u)(1)"}));
    EXPECT_TRUE(plan.services[1].left_out.empty());
    EXPECT_EQ(left_out(plan.left_out), std::vector<std::string>{"no container:docker pull(1)"});
}

// The ordinary file writes the first five keys of the first run and names, not declares,
// the rest: no networks, secrets or env files, whatever the run joins or reads.
TEST(FilePlan, OrdinaryFileWritesItsKeysAndCountsTheRest)
{
    const CommandText read{std::string(two_runs), conversion::compose_form, CommandText::For::OrdinaryFile};
    const FilePlan plan = conversion::plan_file(read.project(), CommandText::For::OrdinaryFile);

    ASSERT_EQ(plan.services.size(), 1U);
    const conversion::PlannedService& service = plan.services[0];
    EXPECT_EQ(key_names(service), (std::vector<std::string>{"image", "ports", "volumes", "restart", "logging"}));
    EXPECT_EQ(service.keys.data(), conversion::service_keys().data()); // the writer finds each key's writer so
    EXPECT_FALSE(service.commented);

    EXPECT_TRUE(plan.created_networks.empty());
    EXPECT_TRUE(plan.external_networks.empty());
    EXPECT_TRUE(plan.secrets.empty());
    EXPECT_TRUE(plan.env_files.empty());
    std::vector<std::string> volumes;
    for (const conversion::VolumeDeclaration& volume : plan.volumes) {
        volumes.emplace_back(volume.name);
    }
    EXPECT_EQ(volumes, std::vector<std::string>{"data"});
    EXPECT_EQ(strings(plan.relative_sources), std::vector<std::string>{"./site"});

    // --user's value is computed, but the ordinary file leaves --user out anyway.
    EXPECT_EQ(left_out(service.left_out),
              (std::vector<std::string>{"full:--network(2)", "full:--secret(1)", "full:--env-file(1)", "full:--user(1)",
                                        "full:--attach(1)"}));
    EXPECT_EQ(left_out(plan.left_out), std::vector<std::string>{"later:(1)"});
}

TEST(FilePlan, OrdinaryFileNamesTheCommandAndTheComputedValuesItWrites)
{
    const CommandText read{"docker run -p $(port):80 nginx nginx -g 'daemon off;'", conversion::compose_form,
                           CommandText::For::OrdinaryFile};
    const FilePlan plan = conversion::plan_file(read.project(), CommandText::For::OrdinaryFile);
    ASSERT_EQ(plan.services.size(), 1U);
    EXPECT_EQ(left_out(plan.services[0].left_out),
              (std::vector<std::string>{"full:(1)", "computed:--publish $(port):80(1)"}));
    EXPECT_TRUE(plan.left_out.empty());
}

// What the writer's keys and values ask the user to fill in, each once, in the file's order.
TEST(WrittenValues, FindPlaceholdersAndVariablesOnce)
{
    conversion::WrittenValues found;
    for (const char* value : {"<host>:${PORT:-80}", "$$NOT ${PORT} $HOME", "<host> <a <b> 1<2", "${X-d} $1"}) {
        found.scan(value);
    }
    EXPECT_EQ(found.placeholders(), (std::vector<std::string>{"<host>", "<b>"}));
    std::vector<std::string> variables;
    for (const conversion::ComposeVariable& variable : found.variables()) {
        variables.push_back(variable.name + "=" + variable.default_value.value_or("(none)"));
    }
    EXPECT_EQ(variables, (std::vector<std::string>{"PORT=80", "HOME=(none)", "X=d"}));
}

} // namespace
