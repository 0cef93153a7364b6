// Renders offscreen at 800 x 500 and reports milliseconds per frame (a whole frame: the world's
// step, the drawing, and a wait for the GPU to finish it).
// BM_RenderHouse: a made-up house-sized scene, two floors of 5 x 5 furnished rooms (about 5,000
// objects and 55,000 triangles), a lamp in every room and ten of them flickering. "overview" has
// the whole house in view; "room" stands in a room and looks down the floor, as the player does;
// each with the depth pre-pass on and off.
// BM_RenderScene: the game's own scenes from the player's spawn, at each quality level's
// antialiasing (0, 2 and 4 samples): the devices floor and the sandbox.
// Run it with SDL_VIDEODRIVER=offscreen on a machine with no display; LP_NUM_THREADS sets how many
// threads a software rasteriser draws with.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/io/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/GlWindow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace ld {
namespace {

// One random factor from 0.75 to 1 scales all three colour channels of a pixel, so the brightness
// varies but the tint does not. Red at 0.55, for example, ranges from about 105 to 140. Alpha is
// opaque throughout.
std::shared_ptr<Texture> noise_texture(Random& random, Color tint) {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 64;
    t->pixels.resize(64 * 64 * 4);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        const float n = 0.75f + 0.25f * random.value();
        t->pixels[i] = static_cast<uint8_t>(255 * tint.r * n);
        t->pixels[i + 1] = static_cast<uint8_t>(255 * tint.g * n);
        t->pixels[i + 2] = static_cast<uint8_t>(255 * tint.b * n);
        t->pixels[i + 3] = 255;
    }
    return t;
}

// The world owns everything the raw pointers refer to, so they are valid only as long as it lives.
// Moving a House keeps them good, because the world itself stays at its heap address.
struct House {
    std::unique_ptr<World> world;
    // Stays null when no window could be opened, which is how the benchmark knows to skip.
    Renderer* renderer = nullptr;
    Object* camera = nullptr;
    std::vector<Light*> flickering;
    // Raised by prop alone, so rooms, lamps, the moon and the camera are not in it. Each room adds
    // 99 props, and 50 rooms make 4,950.
    int objects = 0;
    std::string error;
};

// Position and scale are relative to the parent room. The texture may be null, as for the
// pictures, which then carry only their colour.
Object& prop(World& w, House& h, Object& parent, Asset<Mesh> mesh, Asset<Texture> tex, Vec3 pos,
             Vec3 scale, Color color) {
    Object& o = w.create_object("Prop", &parent);
    o.set_local_position(pos);
    o.set_local_scale(scale);
    auto& r = o.add_component<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.texture = std::move(tex);
    r.color = color;
    ++h.objects;
    return o;
}

void build(House& h) {
    World& w = *h.world;
    // One fixed-seed generator serves the textures and then the rooms in order, so adding or
    // removing a draw changes all that comes after it and makes timings hard to compare with
    // earlier runs.
    Random random(7);
    auto box = w.assets().load<Mesh>("primitives/box");
    auto quad = w.assets().load<Mesh>("primitives/quad");
    auto cylinder = w.assets().load<Mesh>("primitives/cylinder");
    auto cone = w.assets().load<Mesh>("primitives/cone");
    const Asset<Texture> wood = noise_texture(random, {0.55f, 0.38f, 0.25f, 1});
    const Asset<Texture> plaster = noise_texture(random, {0.7f, 0.68f, 0.62f, 1});
    const Asset<Texture> fabric = noise_texture(random, {0.45f, 0.42f, 0.55f, 1});
    const Asset<Texture> metal = noise_texture(random, {0.5f, 0.52f, 0.55f, 1});
    const Asset<Texture> textures[] = {wood, plaster, fabric, metal};

    Object& settings = w.create_object("Settings");
    auto& rs = settings.add_component<RenderSettings>();
    rs.ambient = {0.08f, 0.08f, 0.1f, 1};
    rs.fog_mode = FogMode::Linear;
    rs.fog_start = 10;
    rs.fog_end = 45;
    Object& moon = w.create_object("Moon");
    moon.set_rotation(euler_degrees(40, 20, 0));
    auto& ml = moon.add_component<Light>();
    ml.type = LightType::Directional;
    ml.intensity = 0.15f;

    constexpr float kRoom = 5.0f, kHeight = 3.0f;
    for (int floor = 0; floor < 2; ++floor)
        for (int rx = 0; rx < 5; ++rx)
            for (int rz = 0; rz < 5; ++rz) {
                Object& room = w.create_object("Room");
                // Rooms are centred 5 m apart from 0 to 20, so each floor spans -2.5 to 22.5 m in
                // x and z, and the upper one starts at y = 3.
                room.set_position({rx * kRoom, floor * kHeight, rz * kRoom});
                // Floor, ceiling and four walls.
                prop(w, h, room, box, wood, {0, -0.05f, 0}, {kRoom, 0.1f, kRoom}, {1, 1, 1, 1});
                prop(w, h, room, box, plaster, {0, kHeight - 0.05f, 0}, {kRoom, 0.1f, kRoom},
                     {1, 1, 1, 1});
                for (int side = 0; side < 4; ++side) {
                    // Sides 0 and 1 are the walls across x, 2 and 3 those across z. The offset of
                    // 2.45 m with a thickness of 0.1 m puts the outer face on the room's edge at
                    // 2.5 m. The walls have no openings, so from inside a room the others lie
                    // hidden behind them.
                    const bool x = side < 2;
                    const float s = (side % 2 ? 1.0f : -1.0f) * (kRoom * 0.5f - 0.05f);
                    prop(w, h, room, box, plaster,
                         x ? Vec3(s, kHeight / 2, 0) : Vec3(0, kHeight / 2, s),
                         x ? Vec3(0.1f, kHeight, kRoom) : Vec3(kRoom, kHeight, 0.1f),
                         {0.9f, 0.88f, 0.8f, 1});
                }
                // Furniture and clutter: crates, books, boxes; pictures and papers; two posts; a
                // lamp.
                for (int i = 0; i < 60; ++i) {
                    const Vec3 size(0.1f + random.value() * 0.8f, 0.1f + random.value() * 1.2f,
                                    0.1f + random.value() * 0.8f);
                    // Raising the centre by half the height rests the box on the floor: one 0.9 m
                    // tall is centred at 0.45 m.
                    const Vec3 at(random.range(-2.0f, 2.0f), size.y * 0.5f,
                                  random.range(-2.0f, 2.0f));
                    prop(w, h, room, box, textures[random.range(0, 4)], at, size,
                         {random.range(0.6f, 1.0f), random.range(0.6f, 1.0f),
                          random.range(0.6f, 1.0f), 1});
                }
                for (int i = 0; i < 30; ++i) {
                    Object& q = prop(w, h, room, quad, nullptr,
                                     {random.range(-2.3f, 2.3f), random.range(0.5f, 2.5f), 2.4f},
                                     {random.range(0.2f, 0.8f), random.range(0.2f, 0.8f), 1},
                                     {random.value(), random.value(), random.value(), 1});
                    q.set_local_rotation(euler_degrees(0, 180, 0));
                }
                for (int i = 0; i < 2; ++i)
                    prop(w, h, room, cylinder, metal, {i ? 1.8f : -1.8f, 1.5f, -1.8f},
                         {0.15f, 3.0f, 0.15f}, {1, 1, 1, 1});
                Object& shade = prop(w, h, room, cone, fabric, {0, 2.4f, 0}, {0.5f, 0.4f, 0.5f},
                                     {1, 0.9f, 0.7f, 1});
                shade.get_component<MeshRenderer>()->emission = {0.6f, 0.45f, 0.3f, 1};
                Object& lamp = w.create_object("Lamp", &room);
                lamp.set_local_position({0, 2.2f, 0});
                auto& l = lamp.add_component<Light>();
                l.type = LightType::Point;
                l.color = {1.0f, 0.75f, 0.5f, 1};
                l.intensity = 1.4f;
                l.range = 6.0f;
                // Earlier rooms are favoured, since picking stops at ten. From then on the size
                // test fails first and no random value is drawn, so changing the limit also
                // changes the contents of later rooms.
                if (h.flickering.size() < 10 && random.value() < 0.3f) h.flickering.push_back(&l);
            }
    Object& cam = w.create_object("Camera");
    // Beyond the fog's end at 45 m and beyond the house's far corner from both views, so the far
    // plane cuts nothing off.
    cam.add_component<Camera>().far_plane = 80.0f;
    h.camera = &cam;
}

// Opens one hidden window on the first call and shares it between the house and the game scenes.
// The reason for a failure is kept in a static of its own, declared first because the initialiser
// writes to it, and is copied out on each call. A failed opening is therefore not tried again, and
// the window stays owned here.
GlWindow* bench_window(std::string& error) {
    static std::string why;
    static std::unique_ptr<GlWindow> window = [] {
        GlWindowOptions o;
        o.hidden = true;
        o.resizable = false;
        // With vsync on, frames would wait for the display and the timings would show its refresh
        // rate.
        o.vsync = false;
        o.allow_offscreen = true;
        return GlWindow::open(o, why);
    }();
    error = why;
    return window.get();
}

// Built once, on first use, and shared by all the BM_RenderHouse cases, so building is outside the
// timed loop and each case must set the view and pre-pass itself. The window is opened inside the
// initialiser and so is destroyed after the house, which leaves it in place while the renderer
// goes.
House& house() {
    static House h = [] {
        House house;
        // The house returned here holds only the error text, with no world or renderer.
        if (!bench_window(house.error)) return house;
        WorldConfig config;
        config.headless = false;
        house.world = std::make_unique<World>(config);
        house.world->service<Screen>().set_size(800, 500);
        house.renderer = &house.world->add_service<Renderer>();
        house.renderer->set_present(false);
        build(house);
        return house;
    }();
    return h;
}

void BM_RenderHouse(benchmark::State& state) {
    House& h = house();
    if (!h.renderer || !h.renderer->ok()) {
        state.SkipWithError(("no OpenGL ES context: " + h.error).c_str());
        return;
    }
    // Set for each case, since the renderer keeps the choice of the case before.
    h.renderer->set_depth_prepass(state.range(1) != 0);
    if (state.range(0) == 0) {
        h.camera->set_position({-8, 14, -8});
        h.camera->look_at({10, 0, 10});
    } else {
        // Stands at eye height in the corner room of the lower floor and looks along its diagonal,
        // with the rest of that floor ahead.
        h.camera->set_position({0.5f, 1.6f, -1.5f});
        h.camera->look_at({20, 1.4f, 20});
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        // Each lamp swings between 0.9 and 1.5 about 3.7 times a second. Its index shifts the
        // phase by one radian, so the lamps do not pulse together.
        for (size_t i = 0; i < h.flickering.size(); ++i)
            h.flickering[i]->intensity = 1.2f + 0.3f * std::sin(t * 23.0f + static_cast<float>(i));
        h.world->step(1.0 / 60.0);
        // Waiting inside the loop charges the GPU's work to the frame that caused it; otherwise
        // the time would cover little more than issuing the commands.
        h.renderer->finish();
    }
    const RenderStats& s = h.renderer->stats();
    state.counters["objects"] = h.objects;
    state.counters["drawn"] = s.objects_drawn;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["lights"] = s.lights;
}

// Four cases: each view with the pre-pass on, then off.
BENCHMARK(BM_RenderHouse)
    ->ArgNames({"view", "prepass"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A scene of the game as the player first sees it, in a world of its own.
struct Scene {
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    // Also marks a failed attempt, so that scene does not try again.
    std::string error;
};

// The benchmark's first argument indexes this list, so a new scene needs its number added to
// ArgsProduct below as well.
const char* const kScenes[] = {"devices", "sandbox"};

// Loads each scene on its first request and keeps it for later cases. A slot with a world or an
// error has already been tried and is returned as it is, so a failure is reported in each case
// without loading again.
Scene& scene(int index) {
    static Scene scenes[std::size(kScenes)];
    Scene& s = scenes[index];
    if (s.world || !s.error.empty()) return s;
    if (!bench_window(s.error)) return s;
    WorldConfig config;
    config.headless = false;
    config.quality = 2;  // no timing of the first frames: each case sets its samples
    s.world = std::make_unique<World>(config);
    s.world->service<Screen>().set_size(800, 500);
    s.renderer = &s.world->add_service<Renderer>();
    s.renderer->set_present(false);
    if (!s.world->scenes().load_now(kScenes[index])) {
        s.error = std::string("the scene \"") + kScenes[index] + "\" does not load";
        // Clearing the pointer makes BM_RenderScene skip, although the world remains.
        s.renderer = nullptr;
        return s;
    }
    for (int i = 0; i < 30; ++i) s.world->step(1.0 / 60.0);  // settled: the spawn, the first uploads
    return s;
}

void BM_RenderScene(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    if (!s.renderer || !s.renderer->ok()) {
        state.SkipWithError(("no scene to draw: " + s.error).c_str());
        return;
    }
    state.SetLabel(kScenes[state.range(0)]);
    // The world is shared by the three sample counts of a scene, so each case sets its own before
    // timing.
    s.world->service<Screen>().set_antialiasing(static_cast<int>(state.range(1)));
    s.world->step(1.0 / 60.0);  // the new targets
    for (auto _ : state) {
        s.world->step(1.0 / 60.0);
        s.renderer->finish();
    }
    const RenderStats& st = s.renderer->stats();
    // Taken from the renderer's statistics and not from the argument, so the report shows what was
    // used even if it differs from what was asked.
    state.counters["samples"] = st.samples;
    state.counters["drawn"] = st.objects_drawn;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["lights"] = st.lights;
}

// Six cases, each scene at three sample counts, run for at least two seconds each to steady the
// average of slow frames.
BENCHMARK(BM_RenderScene)
    ->ArgNames({"scene", "samples"})
    ->ArgsProduct({{0, 1}, {0, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
}  // namespace ld

BENCHMARK_MAIN();
