/*
 * Holds the list of patterns and the checked store of settings their painters read. A pattern's
 * declared settings supply the defaults for a Settings object, set() may then override them, and
 * the painter looks them up by name. A name missing from the store throws, so a painter and its
 * declarations have to agree.
 */
#include "Pattern.h"

#include <algorithm>
#include <stdexcept>

namespace ld::tex {

// A new pattern needs a declaration here and an entry in patterns().
Pattern boards_pattern();
Pattern tiles_pattern();
Pattern plaster_pattern();
Pattern concrete_pattern();
Pattern metal_pattern();
Pattern rust_pattern();
Pattern wallpaper_pattern();
Pattern fabric_pattern();
Pattern grass_pattern();
Pattern dirt_pattern();

Setting number(std::string name, double value, double lo, double hi, std::string help) {
    Setting s;
    s.name = std::move(name);
    s.value = value, s.lo = lo, s.hi = hi;
    s.help = std::move(help);
    return s;
}

Setting colour(std::string name, const char* hex, std::string help) {
    Setting s;
    s.name = std::move(name);
    s.is_colour = true;
    // A colour that does not parse becomes opaque black.
    s.colour = parse_colour(hex).value_or(Rgba{});
    s.help = std::move(help);
    return s;
}

Settings::Settings(const std::vector<Setting>& declared) {
    for (const Setting& s : declared) {
        // Numbers and colours share one set of names, although they are stored in separate maps.
        if (numbers_.count(s.name) || colours_.count(s.name))
            throw std::logic_error("setting " + s.name + " is declared twice");
        if (s.is_colour)
            colours_[s.name] = s.colour;
        else
            numbers_[s.name] = s.value;
    }
}

double Settings::operator[](const std::string& name) const {
    const auto it = numbers_.find(name);
    // find is used because the map's own operator[] would quietly add a missing name as 0.
    if (it == numbers_.end()) throw std::logic_error("pattern reads undeclared setting " + name);
    return it->second;
}

Rgba Settings::colour(const std::string& name) const {
    const auto it = colours_.find(name);
    if (it == colours_.end()) throw std::logic_error("pattern reads undeclared colour " + name);
    return it->second;
}

const std::vector<Pattern>& patterns() {
    // Built on the first call and not changed afterwards, so pointers from find_pattern stay
    // valid.
    static const std::vector<Pattern> all = {
        boards_pattern(), tiles_pattern(), plaster_pattern(),   concrete_pattern(),
        metal_pattern(),  rust_pattern(),  wallpaper_pattern(), fabric_pattern(),
        grass_pattern(),  dirt_pattern()};
    return all;
}

const Pattern* find_pattern(const std::string& name) {
    for (const Pattern& p : patterns())
        if (p.name == name) return &p;
    return nullptr;
}

// With e0 above e1 the step falls instead of rising: smooth(0.9, 0.2, 0.55) has t = 0.5 and gives
// 0.5, and values below 0.2 give 1. The two edges must differ, or the division is by zero.
double smooth(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace ld::tex
