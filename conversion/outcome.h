#pragma once

// What the window and the CLI show for one pasted text. Both call conversion_outcome(), so
// a text is answered alike in both, its failure included; each front end only lays the
// texts out: the window in its fields, its notice area and its error box, the CLI on its
// standard output and standard error.

#include "converter.h"

#include <exception>
#include <ostream>
#include <string>
#include <vector>

namespace conversion {

// Whether the outcome carries the setup instructions, which cost a second copy of the
// compose text.
enum class Instructions { LeftOut, Written };

// The conversion of one text as the user sees it: the compose text, the instructions when
// asked for, and the notices; or, when it failed, only the description of why.
struct Outcome
{
    bool converted = false;
    std::string compose;
    std::string instructions;
    std::vector<std::string> notices;
    // A sentence for the user, set when the conversion failed.
    std::string failure;
};

// Converts the text with convert() and, if asked, writes its instructions. Every failure on
// the way, running out of memory included, becomes an outcome with its description; none
// is thrown.
Outcome conversion_outcome(std::string text, ConversionOptions options, Instructions instructions);

// As above, but the compose text, or the instructions around it, go to `out` as they are
// written, and the outcome's compose and instructions stay empty: the CLI never holds a
// file of millions of options whole. A text that fails to convert writes nothing; only
// memory running out while the file is written leaves a part of it.
Outcome conversion_outcome(std::string text, ConversionOptions options, Instructions instructions, std::ostream& out);

// What the user is told for a failure: a ConversionError's own sentence, a plain sentence
// when memory ran out or the text grew past what a string can hold, and for anything else
// that the conversion failed, with the failure's own words where it has them.
std::string failure_description(const std::exception_ptr& failure);

} // namespace conversion
