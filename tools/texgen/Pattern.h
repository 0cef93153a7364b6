#pragma once
// A texture pattern: a painter for one kind of surface and the settings a recipe may give it.
// Each setting is declared once, with its default, its range and a line of help; the recipe
// reader checks against that list and `ld_texgen --patterns` prints it for the README.

#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "Noise.h"

namespace ld::tex {

struct Setting {
    std::string name;
    bool is_colour = false;
    double value = 0, lo = 0, hi = 1;  // numbers
    Rgba colour;                       // colours
    std::string help;
};

Setting number(std::string name, double value, double lo, double hi, std::string help);
Setting colour(std::string name, const char* hex, std::string help);

// The settings of one texture, defaults overridden by its recipe.
class Settings {
public:
    explicit Settings(const std::vector<Setting>& declared);
    double operator[](const std::string& name) const;
    int whole(const std::string& name) const { return static_cast<int>((*this)[name] + 0.5); }
    Rgba colour(const std::string& name) const;
    void set(const std::string& name, double v) { numbers_[name] = v; }
    void set(const std::string& name, Rgba c) { colours_[name] = c; }

private:
    std::map<std::string, double> numbers_;
    std::map<std::string, Rgba> colours_;
};

struct Pattern {
    std::string name;
    std::string help;
    std::vector<Setting> settings;
    void (*paint)(Image& out, const Settings& s, const TileNoise& noise);
};

const std::vector<Pattern>& patterns();
const Pattern* find_pattern(const std::string& name);

// Helpers shared by the painters: pixel centre to texture coordinates, and a smooth step.
inline double coord(int i, int n) {
    return (i + 0.5) / n;
}
double smooth(double e0, double e1, double x);

}  // namespace ld::tex
