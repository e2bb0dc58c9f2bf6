#pragma once

#include <string>

namespace conversion {

// Finds the shell text in a pasted document (a README section, a chat answer, a terminal
// session, a step list) and returns it, to be read as bash reads a script.
//  - Fenced code blocks (three or more ``` or ~~~, closed by at least as many of the same
//    mark; indented, in list items or quotes; with an info string and attributes) are
//    shell text, unless the info string names another language (yaml, json, dockerfile,
//    text, output, ...). Their lines lose the indentation and quote marks of the fence.
//  - A line that starts with a prompt ($ , % , ❯ , user@host:~$ , PS C:\> , C:\> and the
//    others of `prompts`) is a command without its prompt. In a block, or in the text
//    outside blocks, that has such a line, the other lines are output and are dropped,
//    except those that continue a command: after a continuation mark, in an open quote or
//    a here-document, or after the shell's own "> " or ">> ". Outside blocks, their inline
//    code is read as in prose.
//  - Outside blocks, a line is shell text when, after any list marker (1. - * +) or quote
//    mark (>), it starts with a command the reader knows, an assignment, or continues the
//    line before (a continuation, or the options and image of a docker line before it).
//    Any other line is prose and is passed over whole; of it only the inline code spans
//    that start a docker or podman command are kept, each a command of its own. A "# "
//    line stays a comment.
//  - Where lines are dropped between kept ones, a ';' line ends the command before them,
//    so that a command of one piece never takes words from the next.
// A text in which none of this finds shell text (no shell block, prompt, command span or
// line that starts with a known command) is returned as it is, to be read whole; so is a
// text without Markdown and prose. Linear in the text's length.
std::string shell_text_of(std::string text);

} // namespace conversion
