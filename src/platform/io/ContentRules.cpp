#include "platform/io/ContentRules.h"

#include "platform/core/Object.h"

namespace ld {

namespace {
std::vector<ContentRuleEntry>& rules() {
    static std::vector<ContentRuleEntry> r;
    return r;
}
}  // namespace

void RuleContext::report(const Object* object, std::string field, std::string message) {
    out_.push_back(LoadIssue{file_, object ? object->path() : std::string(), std::move(field), std::move(message)});
}

int register_content_rule(const char* name, ContentRule rule) {
    rules().push_back(ContentRuleEntry{name, rule});
    return static_cast<int>(rules().size());
}

const std::vector<ContentRuleEntry>& content_rules() { return rules(); }

}  // namespace ld
