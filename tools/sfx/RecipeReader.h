#pragma once
// Reads the line-based recipe files that both asset generators use: one directive per line, a
// keyword then words and numbers, `#` to the end of the line is a comment. Every error names the
// file, the line and the field so that a broken recipe points at itself.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ld::recipe {

class Error : public std::runtime_error {
public:
    Error(std::string file, int line, std::string field, const std::string& message);
    const std::string& file() const noexcept { return file_; }
    int line() const noexcept { return line_; }
    const std::string& field() const noexcept { return field_; }

private:
    std::string file_;
    int line_;
    std::string field_;
};

// One directive: its keyword, the words after it and where it came from.
class Line {
public:
    Line(std::string file, int number, std::vector<std::string> words, std::string comment = {});

    const std::string& keyword() const { return words_.front(); }
    int number() const noexcept { return number_; }
    const std::string& file() const noexcept { return file_; }
    // The comment at the end of the line, without its `#`; empty when there is none.
    const std::string& comment() const noexcept { return comment_; }

    bool done() const noexcept { return pos_ >= words_.size(); }
    // The next word without taking it; empty at the end of the line.
    std::string_view peek() const;
    // Takes the next word if it equals `word`.
    bool accept(std::string_view word);

    std::string word(std::string_view field);
    double number(std::string_view field);
    double number(std::string_view field, double lo, double hi);
    int integer(std::string_view field, int lo, int hi);
    // One of `choices`; returns its index.
    int choice(std::string_view field, const std::vector<std::string_view>& choices);
    // A number that may be followed by "-> number" (a sweep); `to` is empty for a constant.
    std::pair<double, std::optional<double>> sweep(std::string_view field, double lo, double hi);
    // Reads `name value` option pairs until the line ends; `handle` reads the value of a name
    // it knows and returns false for one it does not.
    template <class F>
    void options(F&& handle) {
        while (!done()) {
            const std::string name = word("option");
            if (!handle(name, *this)) fail(name, "unknown option '" + name + "'");
        }
    }
    // Fails if words are left over.
    void end();

    [[noreturn]] void fail(std::string_view field, const std::string& message) const;

private:
    std::string file_;
    int number_;
    std::vector<std::string> words_;
    std::string comment_;
    std::size_t pos_ = 1;
};

// Splits a recipe into lines; `display_name` is the path used in messages.
std::vector<Line> read_lines(std::string_view text, const std::string& display_name);
std::vector<Line> read_file(const std::string& path);

// A stable 64-bit hash for seeds derived from names (FNV-1a).
unsigned long long hash_name(std::string_view s);

}  // namespace ld::recipe
