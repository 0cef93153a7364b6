#include "platform/io/JsonValues.h"

namespace ld::json_values {

bool read_floats(const Json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

bool read_rotation(const Json& v, Quat& q) {
    float f[4];
    if (read_floats(v, f, 3)) {
        q = euler_degrees(f[0], f[1], f[2]);
        return true;
    }
    if (read_floats(v, f, 4)) {
        q = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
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
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float ch[4] = {1, 1, 1, 1};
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

std::string describe(const Json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

}  // namespace ld::json_values
