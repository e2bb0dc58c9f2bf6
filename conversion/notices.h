#pragma once

#include "reading/wrong_paste.h"
#include "writing/compose_writer.h"
#include "writing/file_plan.h"

#include <string>
#include <vector>

namespace conversion {

// The notices of one file: short Bulgarian sentences, one line each, for what the plan
// leaves out and for what the user must fill in (`written`, what the file's keys and values
// ask for) or make before it runs. A `wrong_paste`, when it is given, is the only notice;
// else they begin with each image of the file that docker would refuse. Nothing to say
// gives no notice.
std::vector<std::string> gather_notices(const FilePlan& plan, const WrittenValues& written,
                                        const WrongPaste* wrong_paste);

} // namespace conversion
