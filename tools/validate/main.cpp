// ld_validate [--content DIR]: every scene of the build list and every template must load without
// a problem and keep the game's content rules. Prints each problem with its file, object and field;
// exits 1 when there is any.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/io/SceneLoader.h"
#include "platform/io/SceneManager.h"
#include "platform/io/Template.h"

namespace fs = std::filesystem;
using namespace ld;

namespace {

WorldConfig config_for(const std::string& content) {
    WorldConfig c;
    if (!content.empty()) c.content_dir = content;
    c.headless = true;
    return c;
}

void run_rules(World& world, const std::string& file, bool is_template, std::vector<LoadIssue>& out) {
    RuleContext ctx(world, file, out);
    ctx.checking_template = is_template;
    for (const auto& r : content_rules()) r.rule(ctx);
}

}  // namespace

int main(int argc, char** argv) {
    std::string content;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else {
            std::fprintf(stderr, "usage: ld_validate [--content DIR]\n");
            return 2;
        }
    }
    log::set_level(LogLevel::Error);  // the problems are printed below, once each
    std::vector<LoadIssue> problems;
    int scenes = 0, templates = 0;
    {
        World probe(config_for(content));
        for (const auto& entry : probe.scenes().build_list()) {
            World w(config_for(content));
            w.scenes().load_now(entry.name);
            for (const auto& i : w.load_issues()) problems.push_back(i);
            run_rules(w, (fs::path(w.config().content_dir) / entry.file).string(), false, problems);
            ++scenes;
        }
        const fs::path dir = fs::path(probe.config().content_dir) / "templates";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().extension() != ".json") continue;
            const std::string name = fs::relative(it->path(), dir).replace_extension().generic_string();
            World w(config_for(content));
            std::string error;
            Asset<Template> t = w.assets().load<Template>(name, &error);
            if (!t) {
                problems.push_back(LoadIssue{it->path().string(), "", "", error});
                continue;
            }
            w.instantiate(*t);
            for (const auto& i : w.load_issues())
                if (!i.outside_reference) problems.push_back(i);
            run_rules(w, it->path().string(), true, problems);
            ++templates;
        }
    }
    for (const auto& p : problems) std::printf("%s\n", p.to_string().c_str());
    std::printf("ld_validate: %d scenes, %d templates, %zu problems\n", scenes, templates, problems.size());
    return problems.empty() ? 0 : 1;
}
