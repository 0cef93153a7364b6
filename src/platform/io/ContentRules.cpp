/*
 * Keeps the list of registered rules and runs them in order of registration over a world,
 * collecting their problems in the caller's list.
 */
#include "platform/io/ContentRules.h"

#include "platform/core/Object.h"

namespace ld {

namespace {
std::vector<ContentRuleEntry>& rules() {
    // Built on first use, because the LD_CONTENT_RULE macro registers during static
    // initialisation, whose order across source files is not fixed.
    static std::vector<ContentRuleEntry> r;
    return r;
}
}  // namespace

void RuleContext::report(const Object* object, std::string field, std::string message) {
    if (*rule) message += std::string(" [") + rule + "]";
    out_.push_back(LoadIssue{file_, object ? object->path() : std::string(), std::move(field), std::move(message)});
}

int register_content_rule(const char* name, ContentRule rule) {
    rules().push_back(ContentRuleEntry{name, rule});
    // The macro needs a value to initialise its static constant with.
    return static_cast<int>(rules().size());
}

const std::vector<ContentRuleEntry>& content_rules() { return rules(); }

void check_content_rules(World& world, const std::string& file, bool is_template,
                         std::vector<LoadIssue>& out) {
    RuleContext ctx(world, file, out);
    ctx.checking_template = is_template;
    for (const ContentRuleEntry& r : rules()) {
        ctx.rule = r.name;
        r.rule(ctx);
    }
}

}  // namespace ld
