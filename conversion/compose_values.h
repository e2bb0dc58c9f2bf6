#pragma once

#include "command_line_reader.h"

#include <string>
#include <string_view>

namespace conversion {

// The text to write in the compose file for a value of the command, so that Compose, once
// it has filled in variables, hands the container what the shell would have handed
// docker. A variable the shell would have filled in ($NAME, ${NAME}, ${NAME:-default})
// stays, for Compose fills it from the environment the same way; PowerShell's $env:NAME
// and ${env:NAME} become ${NAME}; every other '$' (from single quotes, or one that starts
// no variable) is written "$$", which Compose reads as one '$'.
std::string compose_value(const Word& value);

// Whether compose_value() would change the text.
bool needs_compose_rewrite(const Word& value);

// The volume with the current directory, as shells write it at the start of its source
// ($(pwd), `pwd`, $PWD, ${PWD}, $pwd, ${pwd}, %cd%), written "." instead: Compose reads a
// relative source from the compose file's directory. The result's text lives in storage.
Word with_current_directory_as_dot(const Word& volume, std::string& storage);

// The source of a volume (HOST:CONTAINER[:OPTIONS]), or an empty view for a volume of
// one part. A Windows drive (C:\data:/data) belongs to the source.
std::string_view volume_source(std::string_view volume);

// Whether a volume's source names a volume, as opposed to a path on the host, and a name
// Compose accepts: [a-zA-Z0-9][a-zA-Z0-9_.-]*.
bool is_volume_name(std::string_view source);

} // namespace conversion
