#include "reading/pasted_document.h"

#include "ascii.h"
#include "reading/command_words.h"
#include "reading/line_continuations.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace conversion {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The rules, each a table. A new kind of fence, prompt or command is one entry.

// The marks of a fenced code block: three or more of one of them.
constexpr std::string_view fence_marks = "`~";

// The info strings whose blocks hold shell text; a block that names any other language
// holds none. PowerShell's and cmd's blocks keep their own continuation marks.
constexpr auto shell_languages = std::to_array<std::string_view>({
    "",         "sh",           "bash",          "shell",      "zsh",          "ksh",     "fish",       "console",
    "terminal", "shellsession", "shell-session", "sh-session", "bash-session", "session", "powershell", "ps1",
    "pwsh",     "ps",           "posh",          "cmd",        "bat",          "batch",   "dos",        "doscon",
});

// Prompts before a command. In a pattern, %w stands for one or more characters that are
// neither blanks nor the pattern's next character (the first a letter, a digit, '_', '~'
// or '/'), %p for any characters up to the pattern's next character, and %l for one ASCII
// letter; any other character stands for itself.
constexpr auto prompts = std::to_array<std::string_view>({
    "$ ",
    "% ",
    "\xE2\x9D\xAF ", // ❯
    "\xE2\x9E\x9C ", // ➜
    "%w@%w:%w$ ",
    "%w@%w:%w# ",
    "[%w@%w %p]$ ",
    "[%w@%w %p]# ",
    "PS %p>",
    "%l:\\>",
    "%l:\\%w>",
});

// The prompts of bash and PowerShell on the lines that continue a command.
constexpr auto continuation_prompts = std::to_array<std::string_view>({"> ", ">> "});

// Words that start a command, blank-separated: docker's wrappers and other container
// tools, shell keywords and builtins, common tools.
constexpr std::string_view command_words =
    "sudo doas winpty su nohup env xargs ssh nerdctl finch kubectl helm minikube colima lima "
    "systemd-run runas ! { } [ [[ fi esac done elif function cd export echo printf alias "
    "unalias unset eval exec pushd popd ulimit umask declare typeset readonly shopt chdir setx "
    "@echo rem setlocal endlocal goto cls md mkdir rmdir chmod chown chgrp curl wget git ls rm "
    "cp mv ln cat grep sed awk tar unzip gzip gunzip apt apt-get yum dnf apk brew pacman "
    "zypper snap systemctl service journalctl usermod useradd groupadd newgrp sh bash zsh pwsh "
    "powershell cmd python python3 pip pip3 npm npx node yarn openssl htpasswd ssh-keygen scp "
    "rsync nvidia-smi nvidia-ctk id whoami uname hostname ip ifconfig netstat iptables ufw "
    "firewall-cmd setfacl semanage chcon restorecon setenforce xhost tee base64 sha256sum jq "
    "yq envsubst dd umount df du ps pkill killall tr uniq wc realpath dirname basename mktemp "
    "gpg crontab sysctl modprobe icacls mklink tailscale docker-machine";

// Commands that are also English words: a line that starts with one continues the
// paragraph of a prose line before it, unless an assignment follows (set NAME=value).
constexpr std::string_view english_command_words =
    "if then else for while until do case in select time set test read type source command "
    "builtin local let return shift trap wait true false exit break continue kill help start "
    "stop open find sort cut watch touch which sleep mount date head tail less more free yes "
    "hash call pause make";

// cmd's words, which cmd users also write in capitals (SET, ECHO).
constexpr std::string_view cmd_words =
    "set echo @echo rem call cd chdir md mkdir setlocal endlocal goto pushd popd cls if for "
    "pause";

// The words before docker in an inline code span: `sudo docker run ...`.
constexpr auto span_wrappers =
    std::to_array<std::string_view>({"sudo", "doas", "winpty", "time", "nohup", "env", "command", "exec"});

// docker's subcommands: "Docker run" starts a command where "Docker is" starts a sentence.
constexpr auto docker_subcommands = std::to_array<std::string_view>(
    {"run",  "create", "container", "network", "volume", "pull",   "compose", "exec",    "ps",   "build", "start",
     "stop", "rm",     "logs",      "login",   "image",  "images", "inspect", "version", "info", "up",    "down"});

template <std::size_t N> bool listed(const std::array<std::string_view, N>& list, std::string_view word)
{
    return std::ranges::find(list, word) != list.end();
}

// The blank-separated words of a list, to look words up in.
std::unordered_set<std::string_view> word_set(std::string_view words)
{
    std::unordered_set<std::string_view> set;
    for (std::size_t start = 0; start < words.size();) {
        const std::size_t end = std::min(words.find(' ', start), words.size());
        set.insert(words.substr(start, end - start));
        start = end + 1;
    }
    return set;
}

bool is_command_word(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = word_set(command_words);
    return words.contains(word);
}

bool is_english_command_word(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = word_set(english_command_words);
    return words.contains(word);
}

bool is_cmd_word(std::string_view word)
{
    static const std::unordered_set<std::string_view> words = word_set(cmd_words);
    return words.contains(word);
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first])) {
        ++first;
    }
    return text.substr(first);
}

// The first word of text (which starts with no blank), up to a blank.
std::string_view first_word(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) {
        ++end;
    }
    return text.substr(0, end);
}

std::string lower(std::string_view word)
{
    std::string lowered(word);
    std::ranges::transform(lowered, lowered.begin(), ascii::to_lower);
    return lowered;
}

// Whether each byte is one of a set.
using ByteTable = std::array<bool, 256>;

constexpr ByteTable byte_table(std::string_view characters)
{
    ByteTable table{};
    for (const char c : characters) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}

constexpr ByteTable letters = byte_table("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
// What a %w of a prompt starts with: a user, host or folder name, or a path.
constexpr ByteTable prompt_word_start = byte_table("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_~/");

// How long the prompt at the start of line is, with the blanks after it, or npos.
std::size_t prompt_length(std::string_view line, std::string_view pattern)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && std::string_view("wpl").find(pattern[i + 1]) != npos) {
            const char kind = pattern[i + 1];
            i += 2;
            if (kind == 'l') {
                if (at == line.size() || !ascii::is_letter(line[at])) {
                    return npos;
                }
                ++at;
                continue;
            }
            const char stop = i < pattern.size() ? pattern[i] : '\0';
            if (kind == 'w' && (at == line.size() || !prompt_word_start[static_cast<unsigned char>(line[at])])) {
                return npos;
            }
            while (at < line.size() && line[at] != stop && (kind == 'p' || !is_blank(line[at]))) {
                ++at;
            }
            continue;
        }
        if (at == line.size() || line[at] != pattern[i]) {
            return npos;
        }
        ++at;
        ++i;
    }
    while (at < line.size() && is_blank(line[at])) {
        ++at;
    }
    return at;
}

// A table of prompts, with the bytes that any of them can start with, so that most lines
// are passed by their first byte.
class PromptTable
{
public:
    explicit PromptTable(std::span<const std::string_view> patterns) : patterns_(patterns)
    {
        for (const std::string_view pattern : patterns) {
            const std::string_view kind = pattern.substr(0, 2);
            if (kind == "%l") {
                first_bytes_ = united(first_bytes_, letters);
            } else if (kind == "%w") {
                first_bytes_ = united(first_bytes_, prompt_word_start);
            } else if (kind == "%p") {
                first_bytes_.fill(true);
            } else {
                first_bytes_[static_cast<unsigned char>(pattern.front())] = true;
            }
        }
    }

    // How long the prompt at the start of line is, with the blanks after it, or npos.
    [[nodiscard]] std::size_t length(std::string_view line) const
    {
        if (line.empty() || !first_bytes_[static_cast<unsigned char>(line.front())]) {
            return npos;
        }
        for (const std::string_view pattern : patterns_) {
            if (const std::size_t length = prompt_length(line, pattern); length != npos) {
                return length;
            }
        }
        return npos;
    }

private:
    static ByteTable united(ByteTable a, const ByteTable& b)
    {
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = a[i] || b[i];
        }
        return a;
    }

    std::span<const std::string_view> patterns_;
    ByteTable first_bytes_{};
};

std::size_t prompt_length(std::string_view line)
{
    static const PromptTable table(prompts);
    return table.length(line);
}

std::size_t continuation_prompt_length(std::string_view line)
{
    static const PromptTable table(continuation_prompts);
    return table.length(line);
}

// What stands before a line's text in Markdown: blanks, quote marks and a list marker.
struct Prefix
{
    std::size_t length = 0;      // all of it
    std::size_t quote_marks = 0; // how many '>'
    std::size_t indent = 0;      // its width after the last quote mark
    bool marks = false;          // whether it holds a quote mark or a list marker
    bool list_marker = false;
};

std::size_t list_marker_length(std::string_view text)
{
    if (text.size() >= 2 && (text[0] == '-' || text[0] == '*' || text[0] == '+') && is_blank(text[1])) {
        return 2;
    }
    std::size_t digits = 0;
    while (digits < text.size() && digits < 9 && ascii::is_digit(text[digits])) {
        ++digits;
    }
    if (digits > 0 && digits + 1 < text.size() && (text[digits] == '.' || text[digits] == ')') &&
        is_blank(text[digits + 1])) {
        return digits + 2;
    }
    return 0;
}

Prefix prefix_of(std::string_view line)
{
    Prefix prefix;
    std::size_t at = 0;
    std::size_t after_quote = 0;
    for (;;) {
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        if (at < line.size() && line[at] == '>') {
            ++prefix.quote_marks;
            after_quote = ++at;
            continue;
        }
        break;
    }
    if (const std::size_t marker = list_marker_length(line.substr(at)); marker != 0) {
        at += marker;
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        prefix.marks = true;
        prefix.list_marker = true;
    }
    prefix.marks = prefix.marks || prefix.quote_marks > 0;
    prefix.length = at;
    prefix.indent = at - after_quote;
    return prefix;
}

// A fenced code block that is open.
struct Fence
{
    char mark = '`';
    std::size_t length = 3;
    std::size_t quote_marks = 0;
    std::size_t indent = 0;
    bool shell = true; // whether its info string names a shell, or nothing
};

bool is_shell_language(std::string_view info)
{
    info = skip_blanks(info);
    while (!info.empty() && (info.front() == '{' || info.front() == '.')) {
        info.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < info.size() &&
           (ascii::is_alnum(info[end]) || info[end] == '_' || info[end] == '-' || info[end] == '+')) {
        ++end;
    }
    return listed(shell_languages, lower(info.substr(0, end)));
}

std::optional<Fence> fence_opened_by(std::string_view line)
{
    const Prefix prefix = prefix_of(line);
    const std::string_view rest = line.substr(prefix.length);
    if (rest.empty() || fence_marks.find(rest.front()) == npos) {
        return std::nullopt;
    }
    const std::size_t length = std::min(rest.find_first_not_of(rest.front()), rest.size());
    const std::string_view info = rest.substr(length);
    // A backtick fence's info string holds no backtick: ```docker run x``` is inline code.
    if (length < 3 || (rest.front() == '`' && info.find('`') != npos)) {
        return std::nullopt;
    }
    return Fence{rest.front(), length, prefix.quote_marks, prefix.indent, is_shell_language(info)};
}

// The line inside a block, without the fence's quote marks and indentation.
std::string_view block_line(const Fence& fence, std::string_view line)
{
    for (std::size_t quote = 0; quote < fence.quote_marks; ++quote) {
        const std::string_view rest = skip_blanks(line);
        if (rest.empty() || rest.front() != '>') {
            break;
        }
        line = rest.substr(1);
    }
    std::size_t blanks = 0;
    while (blanks < fence.indent && blanks < line.size() && is_blank(line[blanks])) {
        ++blanks;
    }
    return line.substr(blanks);
}

bool closes(const Fence& fence, std::string_view line)
{
    const std::string_view rest = skip_blanks(block_line(fence, line));
    const std::size_t length = std::min(rest.find_first_not_of(fence.mark), rest.size());
    return length >= fence.length && skip_blanks(rest.substr(length)).empty();
}

// The characters that may change what is open, by byte: outside quotes, in '...', in
// "...", and in $'...'.
constexpr ByteTable special_outside = byte_table("\\'\"#<");
constexpr ByteTable special_in_single = byte_table("'");
constexpr ByteTable special_in_double = byte_table("\\\"");
constexpr ByteTable special_in_ansi_c = byte_table("\\'");

// Whether a line is read on from the one before: a continuation mark, a quote still open,
// a here-document's lines.
class OpenConstructs
{
public:
    // A quote mark opens nothing when no mark like it follows in the document: the bash
    // reading takes it for an ordinary character.
    explicit OpenConstructs(std::string_view document)
        : document_(document), last_single_(document.rfind('\'')), last_double_(document.rfind('"'))
    {}

    [[nodiscard]] bool open() const noexcept { return continued_ || quote_ != '\0' || here_document_; }

    void reset()
    {
        continued_ = false;
        quote_ = '\0';
        here_document_ = false;
        delimiter_.clear();
    }

    void read(std::string_view line)
    {
        if (here_document_) {
            const std::string_view body =
                strip_tabs_ ? line.substr(std::min(line.find_first_not_of('\t'), line.size())) : line;
            if (body == delimiter_) {
                here_document_ = false;
                delimiter_.clear();
            }
            continued_ = false;
            return;
        }
        // From one character that may change the state to the next.
        for (std::size_t i = next_special(line, 0); i < line.size(); i = next_special(line, i + 1)) {
            const char c = line[i];
            if (quote_ == '\'') {
                quote_ = '\0';
            } else if (quote_ != '\0') { // "..." and $'...', where a backslash escapes
                if (c == '\\') {
                    ++i;
                } else {
                    quote_ = '\0';
                }
            } else if (c == '\\') {
                ++i;
            } else if (c == '\'') {
                if (closed_later(line, i, last_single_)) {
                    quote_ = i > 0 && line[i - 1] == '$' ? '$' : '\'';
                }
            } else if (c == '"') {
                if (closed_later(line, i, last_double_)) {
                    quote_ = '"';
                }
            } else if (c == '#') {
                if (i == 0 || is_blank(line[i - 1])) {
                    break;
                }
            } else if (line.substr(i, 3) != "<<<" && line.substr(i, 2) == "<<" && delimiter_.empty()) {
                i = read_delimiter(line, i + 2);
            }
        }
        continued_ = continues_on_next_line(line);
        if (!delimiter_.empty() && !continued_) {
            here_document_ = true;
        }
    }

private:
    [[nodiscard]] bool closed_later(std::string_view line, std::size_t at, std::size_t last_mark) const noexcept
    {
        return last_mark != npos && static_cast<std::size_t>(line.data() + at - document_.data()) < last_mark;
    }

    [[nodiscard]] std::size_t next_special(std::string_view line, std::size_t from) const noexcept
    {
        const ByteTable& special = quote_ == '\''  ? special_in_single
                                   : quote_ == '"' ? special_in_double
                                   : quote_ == '$' ? special_in_ansi_c
                                                   : special_outside;
        while (from < line.size() && !special[static_cast<unsigned char>(line[from])]) {
            ++from;
        }
        return from;
    }

    // The word after "<<": its lines end at a line that is the word, without its quotes.
    std::size_t read_delimiter(std::string_view line, std::size_t at)
    {
        strip_tabs_ = at < line.size() && line[at] == '-';
        at += strip_tabs_ ? 1 : 0;
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        for (; at < line.size() && !is_blank(line[at]) && std::string_view(";&|<>()").find(line[at]) == npos; ++at) {
            if (line[at] != '\'' && line[at] != '"' && line[at] != '\\') {
                delimiter_.push_back(line[at]);
            }
        }
        return at - 1;
    }

    std::string_view document_;
    std::size_t last_single_;
    std::size_t last_double_;
    bool continued_ = false;
    char quote_ = '\0';
    bool here_document_ = false;
    bool strip_tabs_ = false;
    std::string delimiter_;
};

// How a line outside blocks starts, after its Markdown prefix.
enum class Start { Command, EnglishCommand, Assignment, Argument, Comment, Prose };

bool is_cmdlet(std::string_view word) // PowerShell's Verb-Noun: Set-Location, New-Item
{
    const std::size_t dash = word.find('-');
    return dash != npos && dash > 1 && dash + 1 < word.size() && ascii::is_letter(word[0]) && word[0] <= 'Z' &&
           word[dash + 1] >= 'A' && word[dash + 1] <= 'Z' &&
           std::ranges::all_of(word, [](char c) { return ascii::is_letter(c) || c == '-'; });
}

// A program named by its path: /opt/app/start.sh, ./run.sh, C:\\tools\\app.exe. A word
// with a ':' is a volume or a YAML value (- /srv/site:/data).
bool is_path(std::string_view word)
{
    if (word.find(':', 2) != npos) {
        return false;
    }
    for (const std::string_view folder : {"/", "./", "../", "~/", ".\\"}) {
        if (word.starts_with(folder) && word.size() > folder.size() && ascii::is_alnum(word[folder.size()])) {
            return true;
        }
    }
    return word.size() > 3 && ascii::is_letter(word[0]) && word[1] == ':' && word[2] == '\\';
}

// Whether a word may be an option, the image or an argument of a command on the line
// before: anything but a capitalised word or Markdown, which start sentences.
bool looks_like_argument(std::string_view word)
{
    const auto c = static_cast<unsigned char>(word.front());
    return c < 0x80 && !(c >= 'A' && c <= 'Z') && std::string_view("*_[]!|<>`").find(word.front()) == npos;
}

bool is_all_capitals(std::string_view word)
{
    return std::ranges::any_of(word, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
           std::ranges::none_of(word, [](char c) { return c >= 'a' && c <= 'z'; });
}

// $name = value, ${name} = value, $env:NAME = value: PowerShell's assignments.
bool is_powershell_assignment(std::string_view text)
{
    const bool braced = text.starts_with("${");
    const std::size_t first = braced ? 2 : 1;
    std::size_t at = first;
    while (at < text.size() && (ascii::is_alnum(text[at]) || text[at] == '_' || text[at] == ':')) {
        ++at;
    }
    if (braced) {
        if (at == text.size() || text[at] != '}') {
            return false;
        }
        ++at;
    }
    const std::string_view rest = skip_blanks(text.substr(at));
    return at > first + (braced ? 1 : 0) && rest.starts_with('=') && !rest.starts_with("==");
}

Start start_of(std::string_view text)
{
    if (text.starts_with('#')) {
        return Start::Comment;
    }
    if (text.starts_with("& ")) { // PowerShell's call operator
        text = skip_blanks(text.substr(1));
    }
    std::string_view word = first_word(text);
    std::string_view after = text.substr(word.size()); // what follows the first word
    if (!word.empty() && (word.front() == '"' || word.front() == '\'')) {
        const std::size_t close = std::min(text.find(word.front(), 1), text.size());
        word = text.substr(1, close - 1);
        after = text.substr(std::min(close + 1, text.size()));
    }
    while (word.size() > 1 && word.front() == '(') {
        word.remove_prefix(1);
    }
    const std::string_view next = first_word(skip_blanks(after));
    if (word.empty()) {
        return Start::Prose;
    }
    if (word.front() == '$') {
        if (word.size() == 1 || !(ascii::is_letter(word[1]) || word[1] == '_' || word[1] == '{' || word[1] == '(')) {
            return Start::Prose;
        }
        return is_powershell_assignment(text) ? Start::Assignment : Start::Argument;
    }
    if (is_assignment(word)) {
        return Start::Assignment;
    }
    if (program_of(word) != Program::Other) {
        const std::string_view file = word.substr(std::min(word.find_last_of("/\\") + 1, word.size()));
        const bool lower_case = std::ranges::none_of(file, [](char c) { return c >= 'A' && c <= 'Z'; });
        return lower_case || next.starts_with('-') || listed(docker_subcommands, next) ? Start::Command : Start::Prose;
    }
    if (is_command_word(word) || is_cmdlet(word) || is_path(word) || word.ends_with("()") || next.starts_with("()") ||
        (is_all_capitals(word) && is_cmd_word(lower(word)))) {
        return Start::Command;
    }
    if (is_english_command_word(word)) {
        return is_assignment(next) ? Start::Command : Start::EnglishCommand;
    }
    return looks_like_argument(word) ? Start::Argument : Start::Prose;
}

// A line of a document without the HTML line break at its end: "docker run nginx<br>".
std::string_view without_break_tag(std::string_view line)
{
    for (const std::string_view tag : {"<br>", "<br/>", "<br />"}) {
        std::string_view rest = line.substr(0, line.find_last_not_of(" \t") + 1);
        if (rest.ends_with(tag)) {
            return rest.substr(0, rest.size() - tag.size());
        }
    }
    return line;
}

// Whether a line ends as a sentence does, with its punctuation.
bool ends_sentence(std::string_view line)
{
    const std::size_t end = line.find_last_not_of(" \t");
    return end != npos && std::string_view(".,:!?)").find(line[end]) != npos;
}

// Whether a line names docker or podman, so that the options and image on the lines
// after it may belong to its command.
bool names_engine(std::string_view line)
{
    for (std::string_view rest = skip_blanks(line); !rest.empty();) {
        const std::string_view word = first_word(rest);
        if (word.size() <= 64 && program_of(word) == Program::Engine) {
            return true;
        }
        rest = skip_blanks(rest.substr(word.size()));
    }
    return false;
}

// Whether an inline code span holds a docker or podman command, after a prompt, sudo and
// the like, their options and assignments.
bool is_engine_command(std::string_view code)
{
    std::string_view rest = skip_blanks(code);
    if (const std::size_t prompt = prompt_length(rest); prompt != npos) {
        rest = rest.substr(prompt);
    }
    while (!rest.empty()) {
        const std::string_view word = first_word(rest);
        if (!listed(span_wrappers, word) && !word.starts_with('-') && !is_assignment(word)) {
            return word.size() <= 64 && program_of(word) == Program::Engine;
        }
        rest = skip_blanks(rest.substr(word.size()));
    }
    return false;
}

// The lines of a text: each without its line break (LF, CRLF or CR), and the break.
class Lines
{
public:
    explicit Lines(std::string_view text) : text_(text), next_return_(text.find('\r')) {}

    bool next(std::string_view& line, std::string_view& line_break)
    {
        if (start_ > text_.size()) {
            return false;
        }
        if (next_return_ < start_) {
            next_return_ = text_.find('\r', start_);
        }
        const std::size_t end = std::min({text_.find('\n', start_), next_return_, text_.size()});
        line = text_.substr(start_, end - start_);
        std::size_t length = 0;
        if (end < text_.size()) {
            length = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n' ? 2 : 1;
        }
        line_break = text_.substr(end, length);
        start_ = end == text_.size() ? text_.size() + 1 : end + length;
        return true;
    }

private:
    std::string_view text_;
    std::size_t start_ = 0;
    std::size_t next_return_;
};

// The shell text as it is put together. While every line is kept as it stands, nothing is
// copied: the text is then the document's own beginning.
class ShellText
{
public:
    explicit ShellText(std::string_view document) : document_(document) {}

    void keep(std::string_view line, std::string_view line_break)
    {
        if (separate_ && skip_blanks(line).empty()) {
            return; // blank lines between pieces add nothing
        }
        if (copying_ || separate_ || line.data() != document_.data() + kept_ ||
            line_break.data() != line.data() + line.size()) {
            copy();
        }
        if (!copying_) {
            kept_ += line.size() + line_break.size();
            return;
        }
        if (separate_ && !text_.empty()) {
            text_.append(";\n");
        }
        separate_ = false;
        text_.append(line).append(line_break);
    }

    // A command of its own, such as an inline code span.
    void piece(std::string_view command)
    {
        separate_ = true;
        keep(command, "\n");
        separate_ = true;
    }

    void drop() { separate_ = true; }

    // Whether the shell text is the whole document, as it stands.
    [[nodiscard]] bool whole_document() const noexcept { return !copying_ && kept_ == document_.size(); }

    std::string take()
    {
        copy();
        return std::move(text_);
    }

private:
    void copy()
    {
        if (!copying_) {
            copying_ = true;
            text_.assign(document_.substr(0, kept_));
        }
    }

    std::string_view document_;
    std::size_t kept_ = 0; // how much of the document the text is, while nothing is copied
    bool copying_ = false;
    std::string text_;
    bool separate_ = false;
};

class DocumentReader
{
public:
    explicit DocumentReader(std::string_view text) : text_(text), open_(text), out_(text) {}

    // The shell text, or nothing when the document holds none or is all shell text.
    std::optional<std::string> read()
    {
        survey();
        Lines lines(text_);
        std::string_view line;
        std::string_view line_break;
        while (lines.next(line, line_break)) {
            read_line(line, line_break);
        }
        if (!found_ || out_.whole_document()) {
            return std::nullopt;
        }
        return out_.take();
    }

private:
    // Which blocks, and whether the text outside them, hold a prompt.
    void survey()
    {
        Lines lines(text_);
        std::string_view line;
        std::string_view line_break;
        std::optional<Fence> fence;
        while (lines.next(line, line_break)) {
            if (fence) {
                if (closes(*fence, line)) {
                    fence.reset();
                } else if (fence->shell && starts_with_prompt(block_line(*fence, line))) {
                    block_has_prompt_.back() = true;
                }
            } else if ((fence = fence_opened_by(line))) {
                block_has_prompt_.push_back(false);
            } else if (starts_with_prompt(line)) {
                text_has_prompt_ = true;
            }
        }
    }

    static bool starts_with_prompt(std::string_view line) { return prompt_length(skip_blanks(line)) != npos; }

    void read_line(std::string_view line, std::string_view line_break)
    {
        if (fence_) {
            if (closes(*fence_, line)) {
                fence_.reset();
                drop();
            } else if (!fence_->shell) {
                drop();
            } else {
                read_shell_line(block_line(*fence_, line), line_break, block_has_prompt_[block_]);
            }
            return;
        }
        if (in_html_comment_) {
            in_html_comment_ = line.find("-->") == npos;
            drop();
            return;
        }
        if (prose_continued_) {
            // The lines a prose line continues are prose: a Dockerfile's RUN ... \ and what follows.
            prose_continued_ = continues_on_next_line(line);
            drop();
            return;
        }
        if (!open_.open()) {
            if ((fence_ = fence_opened_by(line))) {
                block_ = blocks_seen_++;
                drop();
                return;
            }
        }
        if (text_has_prompt_) {
            read_shell_line(line, line_break, true);
        } else if (open_.open()) {
            keep(line, line_break);
        } else {
            read_document_line(line, line_break);
        }
    }

    // A line of shell text: of a block, or of a text with prompts. With prompts, a line
    // without one is output unless it continues a command.
    void read_shell_line(std::string_view line, std::string_view line_break, bool with_prompts)
    {
        if (!with_prompts) {
            keep(line, line_break);
            found_ = found_ || !skip_blanks(line).empty();
            return;
        }
        const std::string_view text = skip_blanks(line);
        if (open_.open()) {
            const std::size_t prompt = continuation_prompt_length(text);
            keep(prompt == npos ? line : text.substr(prompt), line_break);
            return;
        }
        if (const std::size_t prompt = prompt_length(text); prompt != npos) {
            keep(text.substr(prompt), line_break);
            found_ = true;
            return;
        }
        drop();
        if (!fence_) {
            read_code_spans(text); // a sentence among the session's lines may show a command
        }
    }

    // A line outside blocks, in a text without prompts.
    void read_document_line(std::string_view line, std::string_view line_break)
    {
        const std::string_view text = skip_blanks(line);
        if (text.empty()) {
            keep(line, line_break);
            in_paragraph_ = false;
            after_command(std::string_view());
            return;
        }
        if (text.starts_with("<!--")) {
            in_html_comment_ = text.find("-->", 4) == npos;
            drop();
            in_paragraph_ = false;
            return;
        }
        const Prefix prefix = prefix_of(line);
        const std::string_view rest = line.substr(prefix.length);
        const std::string_view kept = without_break_tag(prefix.marks ? rest : line);
        // A list item of one word is YAML's (- sh) rather than a command.
        const bool one_word_item = prefix.list_marker && skip_blanks(rest.substr(first_word(rest).size())).empty();
        switch (start_of(rest)) {
        case Start::Comment:
            if (prefix.marks) {
                drop();
            } else {
                keep(line, line_break);
            }
            in_paragraph_ = false;
            after_command(std::string_view());
            return;
        case Start::EnglishCommand:
            if (in_paragraph_) {
                break;
            }
            [[fallthrough]];
        case Start::Command:
            if (one_word_item) {
                break;
            }
            found_ = true;
            [[fallthrough]];
        case Start::Assignment:
            keep(kept, line_break);
            in_paragraph_ = false;
            after_command(rest);
            return;
        case Start::Argument:
            if (after_engine_command() && (rest.starts_with('-') || !ends_sentence(rest))) {
                keep(kept, line_break);
                return;
            }
            break;
        case Start::Prose:
            break;
        }
        drop();
        read_code_spans(rest);
        in_paragraph_ = true;
        prose_continued_ = continues_on_next_line(line);
    }

    // The inline code spans of a prose line that hold docker or podman commands: a run of
    // backticks up to the next run of as many.
    void read_code_spans(std::string_view line)
    {
        runs_.clear();
        for (std::size_t at = line.find('`'); at != npos; at = line.find('`', at)) {
            const std::size_t end = std::min(line.find_first_not_of('`', at), line.size());
            runs_.emplace_back(at, end - at);
            at = end;
        }
        if (runs_.size() < 2) {
            return;
        }
        // The next run of the same length after each, found from the back.
        next_same_.assign(runs_.size(), npos);
        std::unordered_map<std::size_t, std::size_t> last_of_length;
        for (std::size_t k = runs_.size(); k-- > 0;) {
            if (const auto found = last_of_length.find(runs_[k].second); found != last_of_length.end()) {
                next_same_[k] = found->second;
            }
            last_of_length[runs_[k].second] = k;
        }
        for (std::size_t k = 0; k < runs_.size();) {
            const std::size_t close = next_same_[k];
            if (close == npos) {
                ++k;
                continue;
            }
            const std::size_t start = runs_[k].first + runs_[k].second;
            std::string_view code = line.substr(start, runs_[close].first - start);
            if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ' && !skip_blanks(code).empty()) {
                code = code.substr(1, code.size() - 2);
            }
            if (is_engine_command(code)) {
                const std::string_view command = skip_blanks(code);
                const std::size_t prompt = prompt_length(command);
                out_.piece(prompt == npos ? command : command.substr(prompt));
                found_ = true;
            }
            k = close + 1;
        }
    }

    // The command line that the next lines may continue with options and the image, when
    // it names docker or podman: looked at only when such a line comes.
    void after_command(std::string_view line)
    {
        after_command_ = line;
        after_engine_.reset();
    }

    bool after_engine_command()
    {
        if (!after_engine_) {
            after_engine_ = names_engine(after_command_);
        }
        return *after_engine_;
    }

    void keep(std::string_view line, std::string_view line_break)
    {
        out_.keep(line, line_break);
        open_.read(line);
    }

    void drop()
    {
        out_.drop();
        open_.reset();
        after_command(std::string_view());
    }

    std::string_view text_;
    std::vector<bool> block_has_prompt_;
    bool text_has_prompt_ = false;

    std::optional<Fence> fence_;
    std::size_t block_ = 0; // the open block's number
    std::size_t blocks_seen_ = 0;
    bool in_html_comment_ = false;
    bool in_paragraph_ = false;      // the line before was prose
    bool prose_continued_ = false;   // and it ends with a continuation mark
    std::string_view after_command_; // the command line right before, if the line before was one
    std::optional<bool> after_engine_;
    OpenConstructs open_;
    bool found_ = false;
    ShellText out_;

    std::vector<std::pair<std::size_t, std::size_t>> runs_; // backtick runs: where, how many
    std::vector<std::size_t> next_same_;
};

} // namespace

std::string shell_text_of(std::string text)
{
    std::string_view document = text;
    if (document.starts_with(byte_order_mark)) {
        document.remove_prefix(byte_order_mark.size());
    }
    std::optional<std::string> shell = DocumentReader(document).read();
    return shell ? std::move(*shell) : std::move(text);
}

} // namespace conversion
