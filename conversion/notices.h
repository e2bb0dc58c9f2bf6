#pragma once

#include "model/container.h"
#include "writing/compose_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// The notices of one conversion: short Bulgarian sentences, one line each, for what the file
// does not carry and for what the user must fill in or make before it runs. `project` is
// what the text asked for, `file` and `compose` what was written of it; `all_options` tells
// the full conversion from the ordinary one. Nothing to say gives no notice.
std::vector<std::string> gather_notices(const Project& project, const ComposeFile& file, std::string_view compose,
                                        bool all_options);

} // namespace conversion
