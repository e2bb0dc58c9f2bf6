#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace conversion {

// What a pasted text is when it is not docker commands but something else a user copies
// by mistake from the same page.
enum class PasteKind {
    WebAddress,     // the page's address: https://hub.docker.com/_/nginx
    ComposeFile,    // a file with services:, which needs no conversion
    KubernetesFile, // a manifest with apiVersion:
    Dockerfile,     // FROM image, which docker build reads
    OtherTool,      // another program's run command: kubectl run, ctr run, ...
};

struct WrongPaste
{
    PasteKind kind;
    std::string command; // another tool's command, as the message names it: "kubectl run"
};

// The wrong paste whose signs the text shows, if any: the text is one web address, or a
// line of it, as it stands, begins a Compose file, a Kubernetes manifest or a Dockerfile,
// or is another tool's run command. A text may show them and still hold docker commands.
std::optional<WrongPaste> find_wrong_paste(std::string_view text);

} // namespace conversion
