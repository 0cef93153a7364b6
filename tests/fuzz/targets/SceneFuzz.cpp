// A scene file and the templates it copies: the input is a scene, then up to four templates, each
// after a line "%%", which are the templates "t1" to "t4" beside the game's own (a template can
// name an earlier one as its parent). The scene is loaded, then each template is copied once more
// as the game does while playing. FuzzProbe has a field of every kind a file can set.
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/FuzzWorld.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneBuilder.h"
#include "platform/io/Template.h"

namespace ld::fuzz {

enum class ProbeMode { Off, Slow, Fast };

struct ProbePart {
    static constexpr const char* kStructName = "ProbePart";
    float weight = 0.0f;
    Ref<Object> target;
    std::vector<int> counts;
    static void describe(StructBuilder<ProbePart>& s) {
        s.field("weight", &ProbePart::weight, "");
        s.field("target", &ProbePart::target, "");
        s.field("counts", &ProbePart::counts, "");
    }
};

class FuzzProbe : public Component {
public:
    bool flag = false;
    int count = 0;
    float weight = 0.0f;
    std::string label;
    Vec2 v2{0.0f};
    Vec3 v3{0.0f};
    Vec4 v4{0.0f};
    Quat turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    LayerMask mask;
    ProbeMode mode = ProbeMode::Off;
    Curve curve;
    Ref<Object> other;
    Ref<FuzzProbe> peer;
    Asset<Template> spawn;
    ProbePart part;
    std::vector<ProbePart> parts;
    std::vector<Ref<Object>> list;
};

}  // namespace ld::fuzz

LD_ENUM_NAMES(ld::fuzz::ProbeMode, "Off", "Slow", "Fast");

namespace ld::fuzz {

LD_COMPONENT(FuzzProbe, c) {
    c.field("flag", &FuzzProbe::flag, "");
    c.field("count", &FuzzProbe::count, "");
    c.field("weight", &FuzzProbe::weight, "");
    c.field("label", &FuzzProbe::label, "");
    c.field("v2", &FuzzProbe::v2, "");
    c.field("v3", &FuzzProbe::v3, "");
    c.field("v4", &FuzzProbe::v4, "");
    c.field("turn", &FuzzProbe::turn, "");
    c.field("tint", &FuzzProbe::tint, "");
    c.field("mask", &FuzzProbe::mask, "");
    c.field("mode", &FuzzProbe::mode, "");
    c.field("curve", &FuzzProbe::curve, "");
    c.field("other", &FuzzProbe::other, "");
    c.field("peer", &FuzzProbe::peer, "");
    c.field("spawn", &FuzzProbe::spawn, "");
    c.field("part", &FuzzProbe::part, "");
    c.field("parts", &FuzzProbe::parts, "");
    c.field("list", &FuzzProbe::list, "");
}

}  // namespace ld::fuzz

namespace {
std::string template_name(size_t i) {
    std::string name(1, 't');
    name += std::to_string(i);
    return name;
}
}  // namespace

LD_FUZZ_TARGET(scene) {
    using namespace ld;
    std::vector<std::string_view> parts;
    std::string_view rest = fuzz::text(data, size);
    for (;;) {
        const size_t cut = rest.find("\n%%\n");
        if (cut == std::string_view::npos || parts.size() == 4) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 4);
    }
    auto world = fuzz::make_world();
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string error;
        if (auto t = Template::from_json(world->assets(), parts[i], template_name(i) + ".json", error))
            world->assets().put(template_name(i), t);
    }
    SceneBuilder builder(*world);
    builder.load_scene_text(parts[0], "scene.json");
    for (size_t i = 1; i < parts.size(); ++i)
        if (Asset<Template> t = world->assets().load<Template>(template_name(i))) world->instantiate(*t);
    world->step(1.0 / 60.0);
}
