#pragma once

#include "reading/expansions.h"
#include "reading/word.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Whether the text right after a '<' can start a <placeholder>: a letter, a digit, '_' or
// '/', or a character beyond ASCII that is not white space.
bool starts_placeholder(std::string_view after_open);

// Whether the text is one <placeholder> and nothing else, such as "<container-name>": what
// a fill-in looks like, in --name as in the file's values (WrittenValues). The reader asks
// besides whether a '<' of the command could be a redirection (placeholder_length()).
bool is_placeholder(std::string_view text);

// What the reader found next in the text.
enum class Token {
    Word,
    LineBreak,   // an unquoted line break
    CommandEnd,  // ';', '&', '&&', '||', '|', '(' or ')'
    Redirection, // '>', '>>', '2>', '<', '<<', '&>' and the like; the next word is its target
    End,
};

// Splits a command line into words and operators the way bash does, within reason. The
// line continuations must be gone already (remove_line_continuations()).
//  - White space (the program's set) separates words; unquoted line breaks, the control
//    operators and the redirections come out as tokens of their own.
//  - '...' keeps everything literally; "..." keeps everything but \" \\ \$ and \`, which
//    are escapes; $'...' decodes bash's escapes (\n, \t, \xHH, \uHHHH, ...) and $"..." is
//    read as "...". The quote marks go, and text touching a quoted part joins its word, so
//    "" is an empty word; a quote mark without a closing partner is an ordinary character.
//  - $(...), $((...)), `...`, ${...} and the process substitutions <(...) and >(...) are one
//    piece of a word, whatever blanks, quotes and nested parentheses they hold; they stay in
//    the word as written, and each is a part of the word (Word::parts): a substitution, or a
//    variable with its name, operator and default, whose own parts follow it.
//  - Outside quotes a backslash makes the white space, quote mark, '$', '`', operator or
//    brace after it part of the word; every other backslash is kept, so Windows paths survive.
//  - An unquoted word with braces is brace-expanded into several words, as bash does.
//  - A <placeholder> is text, not a redirection: a '<' followed directly by a letter, a digit,
//    '_' or '/' (starts_placeholder()), closed by a '>' on the same line; when it holds blanks,
//    it does not start with '/', none stands right before the '>', and it holds no quote,
//    '\', '$', '`', '<', ';', '&' or '|'. A backslash before one stays, as in a Windows path
//    (C:\Users\<username>\.ssh).
//  - The positional parameters $1, ${2}, $@ and $* (without a default) are substitution
//    parts too: only the script's caller knows them.
//  - Single-quoted text, $'...' and \$ are single-quoted parts, a home folder's '~' and a
//    <placeholder> parts of their own; the rest of the word is plain text.
//  - A here-document's lines (after << WORD) belong to the redirection and are passed over.
//  - An unquoted '#' that starts a word starts a comment that runs to the end of the line,
//    and a word that is exactly `#...` (README examples mark optional lines so) is dropped.
//  - A byte-order mark at the very start is ignored.
// Invalid UTF-8 comes out as U+FFFD, one per invalid byte. Reading is linear in the length
// of the text, whatever its quotes and braces.
class CommandLineReader
{
public:
    explicit CommandLineReader(std::string_view text);

    // Reads the next token; a Word token fills word.
    Token next(Word& word);

private:
    static constexpr std::size_t npos = std::string_view::npos;

    // What the reader knows of the contexts ahead, so that a text full of unmatched quotes,
    // parentheses or braces is searched once, not again and again:
    //  - for each context, the position from which an opening mark is taken to have no
    //    closing partner, as a later mark sees the same text;
    //  - for ${...}, whose variables the reader reads, exactly which ${ are known not to
    //    close (those a failed search met and never closed), while the searches that found
    //    none stay within a budget of a few times the text; past it, the rule above.
    class QuoteState
    {
    public:
        explicit QuoteState(std::size_t text_size) : braces_budget_(4 * text_size + 4096) {}
        [[nodiscard]] bool known_unclosed(Context context, std::size_t at);
        void mark_unclosed(Context context, std::size_t at) { unclosed_from_[static_cast<std::size_t>(context)] = at; }
        // Where the search for the ${ at text[at] may stop, or 0 when it is not to be made.
        [[nodiscard]] std::size_t braces_limit(std::size_t at, std::size_t text_size) const;
        // A search from `at` to `limit` found no closing brace, and met the ${ in `never_closed`.
        void braces_unclosed(std::size_t at, std::size_t limit, std::size_t text_size,
                             const std::vector<std::size_t>& never_closed);

    private:
        std::array<std::size_t, 6> unclosed_from_{npos, npos, npos, npos, npos, npos};
        std::vector<std::size_t> braces_never_closed_; // ascending, from braces_next_ on still ahead
        std::size_t braces_next_ = 0;
        std::size_t braces_budget_;
    };

    [[nodiscard]] bool at_white_space() const;
    void skip_white_space();
    Token read_operator();
    Token read_word(Word& word);
    Token finish_word(Word& word);
    void build();
    void append_plain_run();
    bool read_placeholder(Word& word, std::size_t skip);
    bool read_quoted(Word& word);
    bool read_expansion(Word& word);
    bool read_backslash(Word& word);
    void read_character(Word& word);
    [[nodiscard]] bool tilde_is_home(std::string_view so_far) const;
    std::size_t construct_end_at_pos(Context construct);
    void append_construct(Word& word, std::size_t start, std::size_t end, bool substitution, bool double_quoted);
    void mark_appended(Word& word, PartKind kind, std::size_t from, bool double_quoted);
    bool read_single_quoted(Word& word);
    bool read_double_quoted(Word& word);
    bool read_ansi_c_quoted(Word& word);
    std::size_t placeholder_length(std::size_t at);
    void skip_here_document();
    bool next_expanded(Word& word);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string buffer_;
    QuoteState quotes_{text_.size()};

    // The word being read: where it starts, and whether it is built in buffer_ (from its
    // first quote, escape or invalid byte on) or still a view into the text.
    std::size_t word_start_ = 0;
    bool built_ = false;

    // What is known of the line after the last '<' looked at: where its first '>' is (or
    // the line's end), and the last blank and the last character a placeholder with blanks
    // may not hold before it. It serves every '<' up to that '>'.
    std::size_t placeholder_from_ = std::string_view::npos;
    std::size_t placeholder_close_ = 0;
    std::size_t placeholder_last_blank_ = std::string_view::npos;
    std::size_t placeholder_last_forbidden_ = std::string_view::npos;

    // A here-document: its delimiter is the word after "<<", and its lines start after the
    // next line break.
    bool here_document_awaits_delimiter_ = false;
    bool here_document_strips_tabs_ = false;
    bool here_document_pending_ = false;
    std::string here_document_delimiter_;

    // Brace expansion: the unquoted braces and commas of the word being read, and the
    // further words of an expansion still to be handed out.
    std::vector<std::size_t> braces_;
    std::vector<WordBuilder> expanded_;
    std::size_t next_expanded_ = 0;
    std::size_t expansion_budget_; // bytes that brace expansions may still add
};

} // namespace conversion
