#pragma once
// Rules the content must keep that no single field can check (an object with a given tag must
// carry a given component, a template must have a body, ...). The game declares them next to the
// components they protect; the content validator runs every rule on every scene and template.
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/SceneBuilder.h"

namespace ld {

class World;
class Object;

class RuleContext {
public:
    RuleContext(World& world, std::string file, std::vector<LoadIssue>& out)
        : world_(world), file_(std::move(file)), out_(out) {}
    World& world() const { return world_; }
    const std::string& file() const { return file_; }
    // True while the rules run on a template's copy rather than on a scene.
    bool checking_template = false;
    // The rule running now: every problem it reports carries its name.
    const char* rule = "";
    void report(const Object* object, std::string field, std::string message);

private:
    World& world_;
    std::string file_;
    std::vector<LoadIssue>& out_;
};

using ContentRule = void (*)(RuleContext&);

struct ContentRuleEntry {
    const char* name;
    ContentRule rule;
};

int register_content_rule(const char* name, ContentRule rule);
const std::vector<ContentRuleEntry>& content_rules();
// Every rule on what `world` holds now (a scene, or a template's copy), problems into `out`.
void check_content_rules(World& world, const std::string& file, bool is_template,
                         std::vector<LoadIssue>& out);

}  // namespace ld

// LD_CONTENT_RULE(objects_tagged_BigCross_carry_Obj) { for (...) ctx.report(...); }
#define LD_CONTENT_RULE(NAME)                                                              \
    static void ld_rule_##NAME(::ld::RuleContext& ctx);                                    \
    [[maybe_unused]] static const int ld_rule_reg_##NAME =                                 \
        ::ld::register_content_rule(#NAME, &ld_rule_##NAME);                               \
    static void ld_rule_##NAME([[maybe_unused]] ::ld::RuleContext& ctx)
