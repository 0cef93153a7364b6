/*
 * Loads the menu scene into a harness, runs one frame, and gives tests shared ways to read and tap
 * it. A missing text is reported as a test failure and reads as empty.
 */
#include "Menu.h"

#include <gtest/gtest.h>

namespace ld::test {

Menu::Menu(const std::function<void(Store&)>& prime, HarnessOptions options, const char* at) : h(options) {
    // The store and clock are set before the load, so the scene's first start already sees them.
    if (prime) prime(store());
    if (at) {
        const auto r = WallClock::parse(at);
        clock().set(r->utc, r->offset);
    }
    EXPECT_TRUE(h.load_scene("Menu"));
    for (const LoadIssue& i : h.issues()) ADD_FAILURE() << i.to_string();
    h.step(1, kDt);
}

std::string Menu::text(std::string_view path) {
    const Text* t = h.get<Text>(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->text : std::string();
}

bool Menu::shown(std::string_view path) {
    // A missing path also reads as hidden.
    const Object* o = h.find(path);
    return o && o->active_in_scene();
}

void Menu::tap(std::string_view path, double settle) {
    EXPECT_TRUE(shown(path)) << path;
    h.tap(path);
    h.run_for(settle, kDt);
}

void Menu::open_key_panel() {
    tap("Menu/Canvas/Front/Side/Store");
    tap("Menu/Canvas/Store/GetKeys");
}

}  // namespace ld::test
