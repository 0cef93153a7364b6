/*
 * Parses JSON text into a document and converts single values into checked C++ ones. The parser
 * feeds events to DocumentBuilder, which grows the tree and halts at the first error or at the
 * depth limit; parse_json_text then turns that state into a message. The readers in json_values
 * report a misfit by returning false and leave the output as it was, so callers can try one form
 * after another.
 */
#include "platform/io/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace ld {

using Json = nlohmann::ordered_json;

namespace {

// Builds the document as nlohmann's own reader would, but stops at a nesting depth and keeps the
// place and text of the first error.
class DocumentBuilder final : public Json::json_sax_t {
public:
    explicit DocumentBuilder(Json& root) : root_(root) {}

    bool too_deep = false;
    size_t error_at = 0;
    std::string error;

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t&) override { return false; }  // JSON text has none
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& k) override {
        // Held until the value arrives. Keys of a nested object may overwrite it, because put has
        // used it by the time that object is opened.
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const Json::exception& e) override {
        error_at = position;
        error = e.what();
        return false;
    }

private:
    template <class V>
    Json* put(V&& v) {
        if (open_.empty()) {
            root_ = Json(std::forward<V>(v));
            return &root_;
        }
        // Pointers to open containers stay valid while their parents' storage can move: a parent
        // gets a new element only after the child that was open in it has closed.
        Json& top = *open_.back();
        if (top.is_array()) {
            top.emplace_back(std::forward<V>(v));
            return &top.back();
        }
        // A repeated key finds the existing slot, so the last value wins but keeps the place of
        // the first.
        Json& slot = top[key_];
        slot = Json(std::forward<V>(v));
        return &slot;
    }
    template <class V>
    bool add(V&& v) {
        put(std::forward<V>(v));
        return true;
    }
    bool open(Json&& container) {
        // The container about to open is not counted yet: with a limit of 100, the hundredth level
        // opens and the next is refused.
        if (static_cast<int>(open_.size()) >= kMaxJsonDepth) {
            too_deep = true;
            return false;
        }
        open_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    std::string key_;
};

}  // namespace

bool parse_json_text(std::string_view text, Json& out, std::string& error, bool comments) {
    out = Json();
    DocumentBuilder builder(out);
    if (Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                        /*strict=*/true, comments))
        return true;
    // Drops the half-built document, so a failed parse leaves null.
    out = Json();
    if (builder.too_deep) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    // Turn the byte offset into a line and column a person can find.
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < builder.error_at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    // The library's text starts with a bracketed exception id. Syntax errors are cut from "parse
    // error" on; others, such as a number overflow, lose just the bracketed part.
    std::string what = builder.error;
    if (auto p = what.find("parse error"); p != std::string::npos)
        what = what.substr(p);
    else if (auto q = what.find("] "); q != std::string::npos)
        what = what.substr(q + 2);
    error = "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
    return false;
}

bool read_json_file(const std::string& path, Json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string perr;
    if (!parse_json_text(ss.str(), out, perr)) {
        error = path + ": " + perr;
        return false;
    }
    return true;
}

namespace json_values {

bool read_float(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Checked as a double, because converting an out-of-range double to float is undefined. 1e39
    // is refused here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool read_int(const Json& v, int& out) {
    if (v.is_number_integer()) {
        // Signed and unsigned alike, compared without wrapping.
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        } else {
            const int64_t i = v.get<int64_t>();
            if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        }
        out = static_cast<int>(v.get<int64_t>());
        return true;
    }
    if (!v.is_number_float()) return false;
    const double d = v.get<double>();
    // 2.0 passes and 2.5 does not. The range test must come before the cast, which is undefined
    // for values an int cannot hold.
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}

bool read_floats(const Json& v, float* out, size_t n) {
    // Nothing is written unless every number fits.
    float f[4];
    // The size must match exactly, which lets callers tell forms apart by trying 3 and then 4. The
    // buffer limits n to 4.
    if (n > 4 || !v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!read_float(v[i], f[i])) return false;
    std::copy(f, f + n, out);
    return true;
}

bool read_rotation(const Json& v, Quat& q) {
    float f[4];
    if (read_floats(v, f, 3)) {
        q = euler_degrees(f[0], f[1], f[2]);
        return true;
    }
    if (read_floats(v, f, 4)) {
        // The constructor takes w first while the file has it last, so [0, 0, 0, 1] is no
        // rotation.
        const Quat r(f[3], f[0], f[1], f[2]);
        const float length = glm::length(r);
        // A quaternion of (about) no length names no rotation.
        if (!(length > 1e-6f) || !std::isfinite(length)) return false;
        // Any usable length is accepted and normalised: [0, 0, 0, 2] gives the same as [0, 0, 0,
        // 1].
        q = r / length;
        return true;
    }
    return false;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool read_color(const Json& v, Color& c) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
        // "#ff8000" has 7 characters, so i runs over 0, 1 and 2 and gives 1, 128/255 and 0; alpha
        // keeps its 1. With 9 characters a fourth round reads alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hex_digit(s[1 + i * 2]), lo = hex_digit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = Color{ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (read_floats(v, f, 3) || read_floats(v, f, 4)) {
        c = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    return false;
}

const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string text_or(const Json& object, std::string_view key, const std::string& fallback) {
    const Json* v = find(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::string describe(const Json& v) {
    // Invalid UTF-8 is replaced, as the default handler would throw while a message is being made.
    std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

}  // namespace json_values
}  // namespace ld
