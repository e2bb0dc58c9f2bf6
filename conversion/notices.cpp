#include "notices.h"

#include "messages.h"
#include "model/image_reference.h"

#include <unordered_set>

namespace conversion {

namespace {

// The texts of what is left out for this reason, as written, in the plan's order: the
// services' ones, then the text's own.
std::vector<std::string> left_out_for(const FilePlan& plan, LeftOutReason reason)
{
    std::vector<std::string> items;
    const auto add = [&](const LeftOut& left_out) {
        if (left_out.reason != reason) {
            return;
        }
        if (reason == LeftOutReason::OnlyInFullFile) {
            items.push_back(left_out.written.empty() ? std::string(messages::command_after_image)
                                                     : messages::option_written(left_out.written, left_out.count));
        } else {
            items.emplace_back(left_out.written);
        }
    };
    for (const PlannedService& service : plan.services) {
        std::ranges::for_each(service.left_out, add);
    }
    std::ranges::for_each(plan.left_out, add);
    return items;
}

void add_if_any(std::vector<std::string>& notices, const std::vector<std::string>& items,
                std::string (*sentence)(const std::vector<std::string>&))
{
    if (!items.empty()) {
        notices.push_back(sentence(items));
    }
}

std::vector<std::string> as_strings(const std::vector<Text>& texts)
{
    return {texts.begin(), texts.end()};
}

// What must exist before the file runs: the networks it does not make, the env files, and
// the folders of relative bind sources.
void what_must_exist(const FilePlan& plan, std::vector<std::string>& notices)
{
    for (const Text network : plan.external_networks) {
        notices.push_back(messages::network_must_exist(network));
    }
    add_if_any(notices, as_strings(plan.env_files), messages::env_files_must_exist);
    add_if_any(notices, as_strings(plan.relative_sources), messages::relative_paths);
}

// The first notices: each image of the file that docker would refuse.
void refused_images(const FilePlan& plan, std::vector<std::string>& notices)
{
    constexpr std::size_t most_images_named = 20;
    std::unordered_set<std::string_view> checked;
    for (const PlannedService& service : plan.services) {
        const Container& container = *service.container;
        if (notices.size() < most_images_named && checked.insert(container.image).second) {
            if (std::string notice = refused_image_notice(container.image, container.image_as_typed); !notice.empty()) {
                notices.push_back(std::move(notice));
            }
        }
    }
}

} // namespace

std::vector<std::string> gather_notices(const FilePlan& plan, const WrittenValues& written,
                                        const WrongPaste* wrong_paste)
{
    // A text that is no command at all (a Compose file, a Dockerfile, a web address) gets
    // that one sentence: what the file would leave out of such a text means nothing.
    if (wrong_paste != nullptr) {
        return {messages::wrong_paste(*wrong_paste)};
    }
    std::vector<std::string> notices;
    refused_images(plan, notices);
    for (const PlannedService& service : plan.services) {
        std::vector<std::string> no_key;
        for (const LeftOut& left_out : service.left_out) {
            if (left_out.reason == LeftOutReason::NoComposeKey) {
                no_key.emplace_back(left_out.written);
            }
        }
        if (!no_key.empty()) {
            notices.push_back(messages::no_compose_key(service.name, no_key));
        }
    }
    add_if_any(notices, left_out_for(plan, LeftOutReason::NotAContainer), messages::passed_over);
    const std::vector<std::string> only_in_full = left_out_for(plan, LeftOutReason::OnlyInFullFile);
    add_if_any(notices, only_in_full, messages::left_out_of_ordinary_file);
    const auto later = std::ranges::find(plan.left_out, LeftOutReason::LaterRun, &LeftOut::reason);
    if (later != plan.left_out.end()) {
        notices.push_back(messages::later_runs(later->count));
    }
    add_if_any(notices, left_out_for(plan, LeftOutReason::ComputedByShell), messages::computed_by_shell);
    add_if_any(notices, written.placeholders(), messages::fill_in);
    std::vector<std::string> variables;
    for (const ComposeVariable& variable : written.variables()) {
        variables.push_back(messages::variable(variable.name, variable.default_value));
    }
    add_if_any(notices, variables, messages::compose_fills);
    what_must_exist(plan, notices);
    if (!only_in_full.empty() || later != plan.left_out.end()) {
        notices.emplace_back(messages::tick_the_box); // once, for whatever the ordinary file left out
    }
    return notices;
}

} // namespace conversion
