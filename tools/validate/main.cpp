// ld_validate [--content DIR]: every scene of the build list and every template must load without
// a problem and keep the game's content rules. Prints each problem with its file, object and field;
// exits 1 when there is any.
// ld_validate --components: every component a file can name, with its fields, defaults and help.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/io/SceneBuilder.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Template.h"

namespace fs = std::filesystem;
using namespace ld;

namespace {

// An empty content leaves the directory that WorldConfig starts with.
WorldConfig config_for(const std::string& content) {
    WorldConfig c;
    if (!content.empty()) c.content_dir = content;
    c.headless = true;
    return c;
}

std::string quoted(const std::string& s) {
    std::string out(1, '"');
    out.append(s);
    out.push_back('"');
    return out;
}

// A field's default as a file would write it; references and assets default to none.
std::string default_of(const FieldType& t, const void* v) {
    // %g takes at most 13 characters, so the longest case, four numbers with brackets, separators
    // and terminator, needs 61 bytes.
    char buf[96];
    // The casts are unchecked: v must point at a value of the type that t.kind names, as
    // f.address() supplies for its own field.
    switch (t.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(v) ? "true" : "false";
        case FieldKind::Int: return std::to_string(*static_cast<const int*>(v));
        case FieldKind::Float: std::snprintf(buf, sizeof buf, "%g", *static_cast<const float*>(v)); return buf;
        case FieldKind::String: return quoted(*static_cast<const std::string*>(v));
        case FieldKind::Vec2: {
            const auto& a = *static_cast<const Vec2*>(v);
            std::snprintf(buf, sizeof buf, "[%g, %g]", a.x, a.y);
            return buf;
        }
        case FieldKind::Vec3: {
            const auto& a = *static_cast<const Vec3*>(v);
            std::snprintf(buf, sizeof buf, "[%g, %g, %g]", a.x, a.y, a.z);
            return buf;
        }
        case FieldKind::Color: {
            const auto& c = *static_cast<const Color*>(v);
            std::snprintf(buf, sizeof buf, "[%g, %g, %g, %g]", c.r, c.g, c.b, c.a);
            return buf;
        }
        case FieldKind::Enum: {
            const int i = t.get_enum(v);
            // An index without a name is printed as a number, so 3 in an enum of three names gives
            // 3 without quotes.
            return i >= 0 && i < static_cast<int>(t.enum_names.size()) ? quoted(t.enum_names[static_cast<size_t>(i)])
                                                                       : std::to_string(i);
        }
        case FieldKind::List:
            if (!t.list_size(v)) return "[]";
            std::snprintf(buf, sizeof buf, "(%zu entries)", t.list_size(v));
            return buf;
        default: return "";
    }
}

int list_components() {
    World w(config_for(""));
    for (const auto& type : Registry::instance().types()) {
        std::printf("%s%s%s\n", type->name.c_str(), type->help.empty() ? "" : ": ", type->help.c_str());
        // A freshly created component holds the defaults, so they are read from a throwaway
        // instance. A type without a create function still lists its fields, with the default
        // column blank.
        std::unique_ptr<Component> proto = type->create ? type->create() : nullptr;
        for (const auto& f : type->fields) {
            const std::string def = proto ? default_of(*f.type, f.address(proto.get())) : "";
            std::string type_name = f.type->name;
            // rfind from position 0 can match only at the start, so this is a prefix test:
            // ld::Vec2 prints as Vec2.
            if (type_name.rfind("ld::", 0) == 0) type_name = type_name.substr(4);
            std::printf("  %-24s %-18s %-14s %s\n", f.key.c_str(), type_name.c_str(), def.c_str(), f.help.c_str());
        }
        for (const auto& m : type->methods) std::printf("  %s()\n", m.name.c_str());
    }
    return 0;
}

// A template's mistake is found again in each scene and template that copies it: print it once.
void add_problem(std::vector<LoadIssue>& problems, const LoadIssue& issue) {
    // Issues are the same when their origins match, whatever else differs, and the first one found
    // is kept. An issue without an origin cannot be matched, so it is always added.
    if (!issue.origin.empty())
        for (const LoadIssue& p : problems)
            if (p.origin == issue.origin) return;
    problems.push_back(issue);
}

}  // namespace

// The exit status is 0 when no problem was found, 1 when there is any and 2 for wrong arguments.
// --components acts as soon as it is reached and lists with the default configuration, so a
// --content before it has no effect.
int main(int argc, char** argv) {
    std::string content;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --content at the very end has no directory after it and falls through to the usage
        // message.
        if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (a == "--components") {
            return list_components();
        } else {
            std::fprintf(stderr, "usage: ld_validate [--content DIR] | --components\n");
            return 2;
        }
    }
    log::set_level(LogLevel::Error);  // the problems are printed below, once each
    std::vector<LoadIssue> problems;
    int scenes = 0, templates = 0;
    {
        // The probe supplies only the build list and the content directory. Each scene and
        // template below gets a World of its own, so objects and issues from one do not carry over
        // into the next.
        World probe(config_for(content));
        for (const auto& entry : probe.scenes().build_list()) {
            World w(config_for(content));
            w.scenes().load_now(entry.name);
            for (const auto& i : w.load_issues()) add_problem(problems, i);
            // The rules append to problems directly, without passing through add_problem here. The
            // flag is false for a scene and true for a template.
            check_content_rules(w, (fs::path(w.config().content_dir) / entry.file).string(), false,
                                problems);
            ++scenes;
        }
        const fs::path dir = fs::path(probe.config().content_dir) / "templates";
        std::error_code ec;
        // A missing templates folder sets ec and skips the loop, leaving the template count at 0
        // without adding a problem.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().extension() != ".json") continue;
            // The name is the path below templates without its extension, with forward slashes on
            // every platform: templates/ui/button.json becomes ui/button.
            const std::string name = fs::relative(it->path(), dir).replace_extension().generic_string();
            World w(config_for(content));
            std::string error;
            Asset<Template> t = w.assets().load<Template>(name, &error);
            if (!t) {
                // A template that fails to load is reported by its path and the loader's message.
                // There is nothing to instantiate or check, and it is left out of the count.
                problems.push_back(LoadIssue{it->path().string(), "", "", error});
                continue;
            }
            w.instantiate(*t);
            // Here the template stands alone in an empty World, so issues marked outside_reference
            // are dropped. The scene loop above has no such filter and reports them.
            for (const auto& i : w.load_issues())
                if (!i.outside_reference) add_problem(problems, i);
            check_content_rules(w, it->path().string(), true, problems);
            ++templates;
        }
    }
    for (const auto& p : problems) std::printf("%s\n", p.to_string().c_str());
    std::printf("ld_validate: %d scenes, %d templates, %zu problems\n", scenes, templates, problems.size());
    return problems.empty() ? 0 : 1;
}
