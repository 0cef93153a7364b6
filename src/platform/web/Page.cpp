// The game inside a browser page: frames from the page's animation frames, the trace and the
// world's objects shown to the page (page.js keeps them on Module.lastday), and the store's
// folder copied to IndexedDB.
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/host/Host.h"
#include "platform/io/Store.h"
#include "platform/render/Screen.h"
#include "platform/ui/Interface.h"

// clang-format off
EM_JS(void, ldpage_trace, (const char* json), { Module.lastday.onTrace(UTF8ToString(json)); });
EM_JS(void, ldpage_attached, (int attached), { Module.lastday.onAttach(attached !== 0); });
EM_JS(void, ldpage_files_changed, (const char* folder), { Module.lastday.onFilesChanged(UTF8ToString(folder)); });
// clang-format on

namespace ld::host {

namespace {

World* g_world = nullptr;
std::function<bool()> g_frame;

void next_frame() {
    if (g_frame && g_frame()) return;
    // The game quit: what the frames held goes with them.
    emscripten_cancel_main_loop();
    g_world = nullptr;
    ldpage_attached(0);
    g_frame = nullptr;
}

// One answer at a time: the page copies it out before it asks again.
const char* answer(const nlohmann::json& j) {
    static std::string text;
    text = j.dump();
    return text.c_str();
}

}  // namespace

bool run_frames(std::function<bool()> frame) {
    g_frame = std::move(frame);
    // 0 frames per second: at the page's animation frames. Main returns at once and the page
    // keeps the game's memory (its runtime is never exited).
    emscripten_set_main_loop(next_frame, 0, 0);
    return false;
}

void attach(World& world) {
    g_world = &world;
    world.trace().set_listener([](const TraceEvent& e) { ldpage_trace(e.to_json().c_str()); });
    ldpage_attached(1);
}

void detach(World& world) {
    if (g_world != &world) return;
    world.trace().set_listener(nullptr);
    g_world = nullptr;
    ldpage_attached(0);
}

void files_changed(const std::string& folder) {
    ldpage_files_changed(folder.c_str());
}

}  // namespace ld::host

using ld::host::g_world;

// What the page may ask (page.js wraps these as Module.lastday.find, .object, .widget and .store).
extern "C" {

// An object by path ("Player/Camera"): whether it is active in the scene, where it is and faces.
EMSCRIPTEN_KEEPALIVE const char* ld_page_object(const char* path) {
    const ld::Object* o = g_world ? g_world->find(path) : nullptr;
    if (!o) return ld::host::answer({{"found", false}});
    const ld::Vec3 p = o->position(), f = o->forward();
    return ld::host::answer({{"found", true},
                             {"active", o->active_in_scene()},
                             {"position", {p.x, p.y, p.z}},
                             {"forward", {f.x, f.y, f.z}}});
}

// The path of the first object of that name that is active in the scene, or "".
EMSCRIPTEN_KEEPALIVE const char* ld_page_find(const char* name) {
    static std::string path;
    path.clear();
    if (g_world)
        for (const auto& o : g_world->objects())
            if (o->name() == name && o->active_in_scene() && !o->destroy_pending()) {
                path = o->path();
                break;
            }
    return path.c_str();
}

// Where a widget is shown, in the drawing's pixels from the top left, with the drawing's size.
EMSCRIPTEN_KEEPALIVE const char* ld_page_widget(const char* path) {
    const ld::Object* o = g_world ? g_world->find(path) : nullptr;
    auto* ui = g_world ? g_world->find_service<ld::Interface>() : nullptr;
    const auto rect = o && ui ? ui->rect_of(*o) : std::nullopt;
    if (!rect) return ld::host::answer({{"shown", false}});
    const ld::Screen& screen = g_world->service<ld::Screen>();
    return ld::host::answer({{"shown", true},
                             {"x", rect->min.x},
                             {"y", static_cast<float>(screen.height()) - rect->max.y},
                             {"width", rect->width()},
                             {"height", rect->height()},
                             {"screenWidth", screen.width()},
                             {"screenHeight", screen.height()}});
}

EMSCRIPTEN_KEEPALIVE int ld_page_store_get(const char* key) {
    return g_world ? g_world->store().get_int(key) : 0;
}

EMSCRIPTEN_KEEPALIVE void ld_page_store_set(const char* key, int value) {
    if (g_world) g_world->store().set_int(key, value);
}

}  // extern "C"
