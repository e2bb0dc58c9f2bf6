#pragma once

#include "reading/word.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace conversion {

// Variables that the text itself sets (NAME=VALUE alone, or after export), by name, with
// their values in the form Compose must read (compose_value() in writing/compose_form.h).
using ShellVariables = std::unordered_map<std::string, std::string>;

// How a value of the command is written for Compose, or nothing when its text stands as
// it is: the writer's fold over the word's parts (compose_form() in writing/compose_form.h),
// which convert() hands the model, so that each value is kept in that form, made once.
using ValueForm = std::optional<std::string> (*)(const Word& value, const ShellVariables* variables);

// A mount's source (or a volume HOST:CONTAINER) that starts with the current directory,
// as shells write it ($(pwd), `pwd`, $PWD, ${PWD}, $pwd, ${pwd}, %cd%), with "." in its
// place: Compose reads a relative source from the compose file's folder. Any other value
// is returned as it is. The result's text lives in `builder`.
Word with_current_directory_as_dot(const Word& source, WordBuilder& builder);

// The source of a volume (HOST:CONTAINER[:OPTIONS]), or an empty view for a volume of
// one part. A Windows drive (C:\data:/data) belongs to the source.
std::string_view volume_source(std::string_view volume);

// Whether a volume's source names a volume, as opposed to a path on the host, and a name
// Compose accepts: [a-zA-Z0-9][a-zA-Z0-9_.-]*.
bool is_volume_name(std::string_view source);

} // namespace conversion
