// Writes the bench content folder: the game's content (linked, not copied) with a build list of
// its own and scenes made from the devices floor for the cases that must not grow the frame's
// cost: resting loose items by the hundred and trap-sized triggers by the thousand.
//   ld_bench_content CONTENT_DIR OUT_DIR
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Beyond the floor's north wall, out of the way of every device and of the script's walk.
constexpr float kSlabZ = 45.0f;
constexpr float kSlabSize = 46.0f;
constexpr float kItemSpacing = 1.0f;  // wider than the longest item (the bat)

bool read_json(const fs::path& path, Json& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "ld_bench_content: %s cannot be read\n", path.c_str());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = Json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ld_bench_content: %s: %s\n", path.c_str(), e.what());
        return false;
    }
    return true;
}

bool write_text(const fs::path& path, const std::string& text) {
    // Rewritten only when it changed, so a rebuild does not touch what did not.
    std::ifstream old(path);
    if (old) {
        std::stringstream ss;
        ss << old.rdbuf();
        if (ss.str() == text) return true;
    }
    std::ofstream out(path, std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "ld_bench_content: %s cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

// The floor's loose items: copies of item templates lying in the scene from the start.
std::vector<const Json*> loose_items(const Json& scene) {
    std::vector<const Json*> out;
    for (const Json& o : scene["objects"]) {
        const std::string t = o.value("template", "");
        if (t.rfind("items/", 0) == 0 && o.value("active", true)) out.push_back(&o);
    }
    return out;
}

Json slab() {
    return Json{{"name", "BenchSlab"},
                {"static", true},
                {"layer", "Environment"},
                {"position", {0.0f, -0.1f, kSlabZ}},
                {"scale", {kSlabSize, 0.2f, kSlabSize}},
                {"components", Json::array({Json{{"type", "BoxCollider"}},
                                            Json{{"type", "MeshRenderer"},
                                                 {"mesh", "primitives/box"},
                                                 {"color", "#6a6a6a"}}})}};
}

// `copies` of each loose item in a square grid on the slab, dropped from just above it.
Json with_items(Json scene, int copies) {
    const std::vector<const Json*> items = loose_items(scene);
    const int total = copies * static_cast<int>(items.size());
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(total))));
    Json added = Json::array({slab()});
    for (int i = 0; i < total; ++i) {
        const Json& item = *items[static_cast<size_t>(i) % items.size()];
        const float x = (static_cast<float>(i % side) - 0.5f * static_cast<float>(side - 1)) * kItemSpacing;
        const float z = kSlabZ + (static_cast<float>(i / side) - 0.5f * static_cast<float>(side - 1)) * kItemSpacing;
        Json copy{{"name", "Pile" + std::to_string(i) + "_" + item.value("name", "Item")},
                  {"template", item["template"]},
                  {"position", {x, 0.15f, z}}};
        if (item.contains("rotation")) copy["rotation"] = item["rotation"];
        added.push_back(std::move(copy));
    }
    for (Json& o : added) scene["objects"].push_back(std::move(o));
    scene["note"] = "The devices floor with " + std::to_string(total) +
                    " more loose items resting on a slab north of it (generated bench content).";
    return scene;
}

// `count` trap-sized triggers in an even grid over the floor (20 x 16 m), on the trigger layer.
Json with_triggers(Json scene, int count) {
    const float w = 20.0f, d = 16.0f;
    const int cols = static_cast<int>(std::ceil(std::sqrt(count * w / d)));
    const int rows = (count + cols - 1) / cols;
    for (int i = 0; i < count; ++i) {
        const float x = -0.5f * w + (static_cast<float>(i % cols) + 0.5f) * w / static_cast<float>(cols);
        const float z = -0.5f * d + (static_cast<float>(i / cols) + 0.5f) * d / static_cast<float>(rows);
        scene["objects"].push_back(Json{
            {"name", "BenchTrigger" + std::to_string(i)},
            {"static", true},
            {"layer", "Trigger"},
            {"position", {x, 0.08f, z}},
            {"components",
             Json::array({Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {0.4f, 0.16f, 0.4f}}}})}});
    }
    scene["note"] = "The devices floor with " + std::to_string(count) +
                    " trap-sized trigger volumes spread over it (generated bench content).";
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ld_bench_content CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path content = fs::absolute(argv[1]), out = argv[2];
    Json devices;
    if (!read_json(content / "scenes" / "devices.json", devices)) return 1;
    if (loose_items(devices).empty()) {
        std::fprintf(stderr, "ld_bench_content: %s: no loose items (objects copied from items/ templates)\n",
                     (content / "scenes" / "devices.json").c_str());
        return 1;
    }

    std::error_code ec;
    fs::create_directories(out / "scenes", ec);
    // Everything but the build list and the scenes is the game's own.
    for (const auto& entry : fs::directory_iterator(content)) {
        const std::string name = entry.path().filename().string();
        if (name == "build.json" || name == "scenes") continue;
        const fs::path link = out / name;
        if (fs::is_symlink(link) && fs::read_symlink(link) == entry.path()) continue;
        fs::remove_all(link, ec);
        fs::create_symlink(entry.path(), link, ec);
        if (ec) {
            std::fprintf(stderr, "ld_bench_content: %s: %s\n", link.c_str(), ec.message().c_str());
            return 1;
        }
    }

    struct Scene {
        std::string name;
        Json json;
    };
    // The plain floor is the game's own file, so both folders measure the same scene.
    const fs::path plain = out / "scenes" / "devices.json";
    if (!fs::is_symlink(plain)) {
        fs::remove(plain, ec);
        fs::create_symlink(content / "scenes" / "devices.json", plain, ec);
    }
    const std::vector<Scene> scenes{
        {"devices_items_190", with_items(devices, 10)},
        {"devices_items_1900", with_items(devices, 100)},
        {"devices_traps_1000", with_triggers(devices, 1000)},
    };
    Json list{{"note", "Bench scenes, generated from the devices floor by ld_bench_content; not part of the game."},
              {"scenes", Json::array({Json{{"name", "devices"}, {"file", "scenes/devices.json"}}})}};
    for (const Scene& s : scenes) {
        if (!write_text(out / "scenes" / (s.name + ".json"), s.json.dump(1) + "\n")) return 1;
        list["scenes"].push_back(Json{{"name", s.name}, {"file", "scenes/" + s.name + ".json"}});
    }
    return write_text(out / "build.json", list.dump(2) + "\n") ? 0 : 1;
}
