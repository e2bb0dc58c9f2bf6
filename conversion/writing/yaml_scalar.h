#pragma once

#include "model/scalar_type.h"

#include <string>
#include <string_view>

namespace conversion {

// Appends value as a YAML scalar that a YAML 1.2 loader reads back as exactly that text
// (or, for TextOrInteger, as that integer). The value stays plain wherever that holds,
// so ordinary values look as they were typed; otherwise it is single-quoted, or
// double-quoted with escapes when it holds a line break, a tab or a character that YAML
// does not allow raw. Words that YAML 1.1 loaders read as booleans but YAML 1.2 does not
// (yes, no, on, off) stay plain: "restart: no" is what Compose users write.
void append_yaml_scalar(std::string& out, std::string_view value, ScalarType type);

std::string yaml_scalar(std::string_view value, ScalarType type);

// A YAML implicit key may be at most 1024 characters long; longer keys need the explicit
// "? key" form. Takes the key as written by append_yaml_scalar; errs on the long side.
bool needs_explicit_key(std::string_view written_key) noexcept;

} // namespace conversion
