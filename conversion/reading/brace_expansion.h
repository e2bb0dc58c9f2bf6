#pragma once

#include "reading/word.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace conversion {

// Bash's brace expansion of one word: "/dev/{sdc,sdd}" gives /dev/sdc and /dev/sdd,
// "file{1..3}" gives file1, file2 and file3, and groups nest and multiply as in bash.
// `braces` are the offsets in word.text of the '{', ',' and '}' that stood unquoted and
// unescaped in the command, in ascending order; no other character is syntax. Returns the
// words, empty ones left out as bash leaves them out (so possibly none), or nothing when the
// word has no brace expansion, or would give more than `limit` words or `max_bytes` bytes.
std::optional<std::vector<WordBuilder>> expand_braces(const Word& word, std::span<const std::size_t> braces,
                                                      std::size_t limit, std::size_t max_bytes);

} // namespace conversion
