/*
 * Splits recipe text into lines of words and gives callers typed access to them. read_lines drops
 * comments and blank lines but keeps the line numbers; a Line is then consumed from left to right
 * through the cursor pos_, with word, number, choice and sweep each taking what they need. Bad
 * input ends in fail, which throws an Error naming file, line and field. A caller finishes with
 * end, so that leftover words are reported too.
 */
#include "RecipeReader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ld::recipe {

// The base class is initialised first, so the message is built from file and field before they are
// moved into the members. An empty field leaves out the quoted part, as in "a.txt:3: error:
// message".
Error::Error(std::string file, int line, std::string field, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": error: " +
                         (field.empty() ? std::string() : "'" + field + "': ") + message),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)) {}

Line::Line(std::string file, int number, std::vector<std::string> words, std::string comment)
    : file_(std::move(file)),
      number_(number),
      words_(std::move(words)),
      comment_(std::move(comment)) {}

std::string_view Line::peek() const {
    return done() ? std::string_view() : std::string_view(words_[pos_]);
}

// Moves on only when the word matches, so a caller can try several optional words in turn.
bool Line::accept(std::string_view word) {
    if (done() || words_[pos_] != word) return false;
    ++pos_;
    return true;
}

void Line::fail(std::string_view field, const std::string& message) const {
    throw Error(file_, number_, std::string(field), message);
}

std::string Line::word(std::string_view field) {
    // words_.back() needs at least one word, which read_lines ensures by making no Line without
    // any.
    if (done()) fail(field, "missing value after '" + words_.back() + "'");
    return words_[pos_++];
}

double Line::number(std::string_view field) {
    const std::string w = word(field);
    const char* begin = w.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const double v = std::strtod(begin, &end);
    // Rejects, in turn, a word with no number, trailing characters as in "3dB", a value out of
    // double's range, and "inf" or "nan", which strtod accepts.
    if (end == begin || *end != '\0' || errno != 0 || !std::isfinite(v))
        fail(field, "expected a number, got '" + w + "'");
    return v;
}

double Line::number(std::string_view field, double lo, double hi) {
    const double v = number(field);
    // Both limits are themselves allowed.
    if (v < lo || v > hi) {
        std::ostringstream s;
        s << v << " is outside " << lo << " .. " << hi;
        fail(field, s.str());
    }
    return v;
}

int Line::integer(std::string_view field, int lo, int hi) {
    // The range check comes first, so the cast below cannot overflow an int. Whole values in other
    // spellings pass, such as "4.0" or "1e2".
    const double v = number(field, lo, hi);
    if (v != std::floor(v)) fail(field, "expected a whole number");
    return static_cast<int>(v);
}

// Returns the position in `choices`, so the order of the caller's list carries the meaning.
int Line::choice(std::string_view field, const std::vector<std::string_view>& choices) {
    const std::string w = word(field);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == w) return static_cast<int>(i);
    std::string list;
    for (std::string_view c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    fail(field, "'" + w + "' is not one of: " + list);
}

// "200 -> 800" gives both ends and "200" the first alone. The arrow must stand between spaces:
// "200->800" is a single word and fails as a number.
std::pair<double, std::optional<double>> Line::sweep(std::string_view field, double lo, double hi) {
    const double from = number(field, lo, hi);
    if (!accept("->")) return {from, std::nullopt};
    return {from, number(field, lo, hi)};
}

void Line::end() {
    if (!done()) fail(words_[pos_], "unexpected '" + words_[pos_] + "' after " + keyword());
}

namespace {

// A comment is `#` at the start of a line or followed by a space; `#a0522d` is a colour.
// Returns where the comment starts, or the line's length.
std::size_t comment_start(std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '#') continue;
        // Only blanks may come before a `#` that starts a line. In "x #note" neither test holds,
        // so "#note" stays a word.
        const bool starts = raw.find_first_not_of(" \t") == i;
        const bool spaced = i + 1 == raw.size() || raw[i + 1] == ' ' || raw[i + 1] == '\t';
        if (starts || spaced) return i;
    }
    return raw.size();
}

std::string trimmed(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    // Nothing but blanks: substr would throw on npos.
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

}  // namespace

std::vector<Line> read_lines(std::string_view text, const std::string& display_name) {
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    // Runs once more when the text ends in a newline; that empty last line has no words and adds
    // nothing. Without a final newline, stop + 1 passes the size and ends the loop.
    while (start <= text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::string_view raw = text.substr(start, stop - start);
        ++number;
        const std::size_t hash = comment_start(raw);
        // Taken before raw is cut at the same place. "gain 3 # loud" gives the words "gain" and
        // "3" and the comment "loud".
        const std::string comment = hash < raw.size() ? trimmed(raw.substr(hash + 1)) : "";
        raw = raw.substr(0, hash);
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < raw.size()) {
            while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) ++i;
            std::size_t j = i;
            while (j < raw.size() && !std::isspace(static_cast<unsigned char>(raw[j]))) ++j;
            if (j > i) words.emplace_back(raw.substr(i, j - i));
            i = j;
        }
        // A line holding only a comment is dropped along with its text, though it has been
        // counted, so later numbers still match the file.
        if (!words.empty()) lines.emplace_back(display_name, number, std::move(words), comment);
        start = stop + 1;
    }
    return lines;
}

std::vector<Line> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(path, 0, "", "cannot open the recipe");
    std::ostringstream s;
    s << in.rdbuf();
    return read_lines(s.str(), path);
}

unsigned long long hash_name(std::string_view s) {
    unsigned long long h = 1469598103934665603ull;
    // Bytes are read as unsigned, so characters above 127 hash alike whether or not the platform's
    // char is signed. The product wraps at 64 bits, which is well defined for unsigned types.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace ld::recipe
