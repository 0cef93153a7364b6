/*
 * Draws each frame through OpenGL ES: the scene's surfaces, an optional blur, scaling to the
 * screen, then the interface. render() sets that order; draw_scene() gathers lights, culls
 * objects, cuts and sorts them into batches and draws those as instances. The working lists live
 * in Impl and refer to one another by index or pointer, so each must be complete before the next
 * step reads it. GL state is shared as well: a step leaves the framebuffer it ends in bound for
 * the one that follows. GL calls need a current context, and nothing is drawn unless setup()
 * succeeded.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/host/Host.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameTimes.h"
#include "platform/render/Culling.h"
#include "platform/render/DigitFont.h"
#include "platform/render/FogZone.h"
#include "platform/render/Gl.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GpuCache.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/Shaders.h"

namespace ld {

namespace {

// Bits of Item::flags. Items must agree on all of them to share a draw, since blending and culling
// are GL state and unlit surfaces use another program.
constexpr uint8_t kBlends = 1, kDoubleSided = 2, kUnlit = 4;
// The nearest lights win when a view holds more.
constexpr size_t kMaxFrameLights = 64;
// A large surface under many lamps (a floor, a long wall) is drawn in parts of the screen, each
// part with only the lamps that reach what it shows of it: a pixel pays for every light of its
// draw whether the light reaches it or not.
constexpr int kTilesX = 4, kTilesY = 4;
// With fewer lights than this add_lit() leaves an item whole, because each extra part is another
// item and may be another draw.
constexpr int kSplitFromLights = 3;

// A fog's four terms as the scene shader reads them: visibility at distance d is
// clamp(x d + y, 0, 1) * 2^((z + w d) d), which gives every mode.
Vec4 fog_terms(const Fog& f) {
    // Turns base e into base 2: e^(-k d) = 2^(-k log2(e) d). A density of 0.05 gives z = -0.0721
    // in exponential mode, and d = 20 then gives 2^-1.44 = 0.37, the same as e^-1.
    constexpr float kLog2e = 1.44269504f;
    const float density = std::max(f.density, 0.0f);
    switch (f.mode) {
        case FogMode::None:
            break;
        case FogMode::Linear:
            // Start 10 and end 50 give x = -0.025 and y = 1.25: the sum is 1 at d = 10, 0.5 at d =
            // 30 and 0 at d = 50.
            if (f.end > f.start) return {-1.0f / (f.end - f.start), f.end / (f.end - f.start), 0, 0};
            // For an empty or reversed range the sum is (start - d) * 1e6, which the clamp turns
            // into a step at `start`, in line with Fog::visibility().
            return {-1e6f, f.start * 1e6f, 0, 0};  // all fog from the start on
        case FogMode::Exponential:
            return {0, 1, -density * kLog2e, 0};
        case FogMode::ExponentialSquared:
            return {0, 1, 0, -density * density * kLog2e};
    }
    // Without fog the clamped term is 1 and the power is 2^0, so everything stays fully visible.
    return {0, 1, 0, 0};
}

// An offscreen framebuffer with a colour texture that later passes can sample and, when asked for,
// a depth buffer. It has no destructor, so its owner must call release() while the GL context is
// alive. A name of 0 means that part does not exist.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Leaves `t` all zeros, so a second release does nothing, and the zero size makes the checks in
// draw_blur() and render() build the target anew.
void release(Target& t) {
    if (t.fbo) gl.DeleteFramebuffers(1, &t.fbo);
    if (t.color) gl.DeleteTextures(1, &t.color);
    if (t.depth) gl.DeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Replaces whatever `t` held and leaves the new framebuffer bound, so a caller must bind the one
// it wants to draw to afterwards. The size is recorded even when the result is incomplete, so
// callers that compare sizes do not build it again every frame.
bool make_target(Target& t, int w, int h, bool depth) {
    release(t);
    t.width = w;
    t.height = h;
    gl.GenTextures(1, &t.color);
    gl.BindTexture(GL_TEXTURE_2D, t.color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete. Linear filtering also smooths the blur's half-size copies when they are
    // stretched back.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Samples beyond the edge repeat the border pixel instead of wrapping round to the opposite
    // side of the picture.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.GenFramebuffers(1, &t.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        gl.GenRenderbuffers(1, &t.depth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Ordering unrelated pointers with < is unspecified in C++; as integers they compare consistently,
// which the batch sort needs.
uintptr_t addr(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

}  // namespace

// The renderer's GL objects and its working lists, which are members so that their memory is
// reused from frame to frame. Items point at meshes held by `cache` and index into `lights`, so
// neither may be cleared between filling `items` and drawing the runs.
struct Renderer::Impl {
    explicit Impl(World& w) : world(w) {}
    ~Impl();
    bool setup();
    void ensure_targets(int w, int h);
    void draw_scene(Camera& camera);
    void gather_lights(const RenderScene& scene, const Frustum& frustum, Vec3 eye);
    // The lights' rows for the scene shader, kLightRows a light.
    void light_rows();
    void draw_blur(int passes, float spread);
    void draw_overlay(const Target& out);
    void present(const Target& out);
    // The target the frame ends in: `frame`, or `shown` when the scene is drawn smaller than
    // the screen and scaled up.
    const Target& output() const { return scaled ? shown : frame; }
    void fullscreen(GLuint source);

    World& world;
    bool ok = false;
    std::string error;
    // The scene's surfaces, one program per kind: [fogs][lights + 1] (0: unlit), built when first
    // drawn.
    struct SceneProgram {
        GlProgram program;
        bool tried = false, built = false;
        uint64_t frame = 0;  // the frame whose uniforms it holds
        GLint view_projection, texture, camera, ambient, double_sided, fog_a, fog_a_color, fog_b,
            fog_b_color, fog_mix, lights;
    };
    SceneProgram scene_programs[3][kLightsPerObject + 2];
    // `lights` -1 for unlit surfaces.
    SceneProgram* scene_program(int lights, int fogs);
    GlProgram depth, copy, blur, overlay;
    GLint depth_view_projection = -1;
    // Off: the nearest-first order of batches already lets the depth test reject most hidden
    // pixels, and measured on the house the extra pass cost more than it saved.
    bool depth_prepass = false;
    GLint copy_source = -1, blur_source = -1, blur_step = -1, ov_screen = -1, ov_texture = -1,
          ov_coverage = -1;
    std::unique_ptr<GpuCache> cache;
    // `empty_vao` has no attribute arrays: fullscreen passes bind it so that no mesh's arrays are
    // read. `instance_buffer` holds the instances of a whole frame, each run starting at its own
    // offset.
    GLuint instance_buffer = 0, empty_vao = 0, overlay_vao = 0,
           overlay_buffer = 0;
    // In bytes. Both only grow, so a frame with less to draw keeps the buffer size of a busier
    // one.
    size_t instance_capacity = 0, overlay_capacity = 0;
    Target frame, half_a, half_b, shown;
    bool scaled = false;
    // With antialiasing the scene is drawn multisampled here and resolved into `frame`.
    GLuint msaa_fbo = 0, msaa_color = 0, msaa_depth = 0;
    int msaa_wanted = 0, msaa_samples = 0, msaa_drawn = 0;  // asked, set up for, and given
    void release_msaa();
    GLuint scene_target() const { return msaa_fbo ? msaa_fbo : frame.fbo; }
    RenderStats stats;
    bool present_frames = true;
    bool suspended = false;
    bool readout = false;
    FrameTimes frame_times;
    // `last_frame` gives the length of the latest frame, while `first_frame` is the zero point of
    // the times handed to `frame_times`.
    std::chrono::steady_clock::time_point first_frame{}, last_frame{};
    uint64_t frames = 0;

    // One object, or one screen part of it, waiting to be drawn. `depth` is the squared distance
    // from the eye to the middle of the box, which sorts like the distance itself. `min` and `max`
    // are the world box that add_lit() projects. A byte is enough for a light's index because
    // gather_lights() keeps at most 64.
    struct Item {
        const GpuMesh* mesh;
        GLuint texture;
        uint8_t flags;
        float depth;
        const MeshRenderer* renderer;
        Vec3 min, max;
        uint8_t light_count;
        uint8_t lights[kLightsPerObject];  // ascending, kNoLight after the last
        int16_t clip[4];                   // x, y, width, height on the screen; width 0: none
    };
    // Adds `it`, cut into parts of the screen when that spares its pixels lights.
    void add_lit(const Item& it, const Mat4& view_projection, const Frustum* tiles, int w, int h);
    // Neighbours in `items`, from `start` up to but not including `end`, drawn with one instanced
    // call; the same range holds in `instances`. `depth` is that of the first item, which is the
    // nearest one in an opaque batch.
    struct Run {
        size_t start, end;
        float depth;
    };
    std::vector<FrameLight> lights;
    std::vector<Vec4> rows;
    std::vector<Item> items;
    std::vector<Run> runs;
    std::vector<InstanceData> instances;
    std::vector<OverlayVertex> readout_vertices;
};

// Without loaded GL functions there is nothing to call, and setup() stopped before creating
// anything. Otherwise the context must still be current here.
Renderer::Impl::~Impl() {
    if (!gl_loaded()) return;
    release(frame);
    release(half_a);
    release(half_b);
    release(shown);
    release_msaa();
    for (GLuint* b : {&instance_buffer, &overlay_buffer})
        if (*b) gl.DeleteBuffers(1, b);
    for (GLuint* v : {&empty_vao, &overlay_vao})
        if (*v) gl.DeleteVertexArrays(1, v);
}

// The first shader that fails to build leaves its message in `error` and ends the setup, after
// which the renderer stays off. The scene variant without lights and fog is built here so that a
// broken scene shader shows at the start; the other variants wait until a surface needs them.
bool Renderer::Impl::setup() {
    if (!gl_loaded()) {
        error = "no OpenGL ES context: the renderer needs a window";
        return false;
    }
    if (!scene_program(0, 0)) return false;
    if (!depth.build("depth", shaders::kDepthVertex, shaders::kDepthFragment, error) ||
        !copy.build("copy", shaders::kFullscreenVertex, shaders::kCopyFragment, error) ||
        !blur.build("blur", shaders::kFullscreenVertex, shaders::kBlurFragment, error) ||
        !overlay.build("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment, error))
        return false;
    depth_view_projection = depth.uniform("u_view_projection");
    copy_source = copy.uniform("u_source");
    blur_source = blur.uniform("u_source");
    blur_step = blur.uniform("u_step");
    ov_screen = overlay.uniform("u_screen");
    ov_texture = overlay.uniform("u_texture");
    ov_coverage = overlay.uniform("u_coverage");

    cache = std::make_unique<GpuCache>();
    gl.GenBuffers(1, &instance_buffer);
    gl.GenVertexArrays(1, &empty_vao);
    gl.GenVertexArrays(1, &overlay_vao);
    gl.GenBuffers(1, &overlay_buffer);
    gl.BindVertexArray(overlay_vao);
    // VertexAttribPointer stores the buffer bound at that moment in the vertex array, so this bind
    // has to come first. Later BufferData calls give the same buffer new storage, and these
    // pointers stay valid.
    gl.BindBuffer(GL_ARRAY_BUFFER, overlay_buffer);
    const GLsizei stride = sizeof(OverlayVertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(OverlayVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(OverlayVertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(OverlayVertex, color)));
    gl.BindVertexArray(0);
    return true;
}

// Finds or builds the variant for a number of lights and fogs. The added one makes room for unlit
// surfaces: -1 is column 0, three lights are column 4. `tried` remembers a failed build too, so a
// broken variant is not compiled again every frame; the null it returns makes draw_scene() skip
// the runs that need it.
Renderer::Impl::SceneProgram* Renderer::Impl::scene_program(int lights, int fogs) {
    SceneProgram& p =
        scene_programs[std::clamp(fogs, 0, 2)][std::clamp(lights, -1, kLightsPerObject) + 1];
    if (p.tried) return p.built ? &p : nullptr;
    p.tried = true;
    std::string why;
    const std::string fragment = shaders::scene_fragment(lights, fogs);
    if (!p.program.build("scene", shaders::kSceneVertex, fragment.c_str(), why)) {
        log_warn_once("scene-shader", "renderer: ", why);
        error = why;
        return nullptr;
    }
    const GlProgram& g = p.program;
    // A name that a variant's shader does not use has location -1 in GL, and uploads to -1 are
    // ignored. That lets use_program() send the same uniforms to every variant without asking
    // which it has.
    p.view_projection = g.uniform("u_view_projection");
    p.texture = g.uniform("u_texture");
    p.camera = g.uniform("u_camera");
    p.ambient = g.uniform("u_ambient");
    p.double_sided = g.uniform("u_double_sided");
    p.fog_a = g.uniform("u_fog_a");
    p.fog_a_color = g.uniform("u_fog_a_color");
    p.fog_b = g.uniform("u_fog_b");
    p.fog_b_color = g.uniform("u_fog_b_color");
    p.fog_mix = g.uniform("u_fog_mix");
    p.lights = g.uniform("u_lights");
    p.built = true;
    return &p;
}

// With the names back at 0, scene_target() falls back to `frame`.
void Renderer::Impl::release_msaa() {
    if (msaa_fbo) gl.DeleteFramebuffers(1, &msaa_fbo);
    if (msaa_color) gl.DeleteRenderbuffers(1, &msaa_color);
    if (msaa_depth) gl.DeleteRenderbuffers(1, &msaa_depth);
    msaa_fbo = msaa_color = msaa_depth = 0;
}

void Renderer::Impl::ensure_targets(int w, int h) {
    // Compares with the samples asked for, not those given: when 8 are wanted and the GPU offers
    // 4, comparing with 4 would rebuild every target each frame.
    if (frame.fbo && frame.width == w && frame.height == h && msaa_samples == msaa_wanted) return;
    release_msaa();
    GLint max_samples = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES, &max_samples);
    msaa_samples = msaa_wanted;
    const int samples = std::min(msaa_wanted, static_cast<int>(max_samples));
    msaa_drawn = 0;
    // `frame` has its own depth buffer only when the scene is drawn straight into it. With
    // antialiasing the depth test happens in the multisampled target, and `frame` just receives
    // the resolved colours.
    if (!make_target(frame, w, h, samples <= 0))
        log_warn_once("render-target", "renderer: the frame target is incomplete");
    if (samples > 0) {
        gl.GenRenderbuffers(1, &msaa_color);
        gl.BindRenderbuffer(GL_RENDERBUFFER, msaa_color);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        gl.GenRenderbuffers(1, &msaa_depth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        gl.GenFramebuffers(1, &msaa_fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   msaa_color);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   msaa_depth);
        // `frame` was made without depth above, so falling back means building it again with one.
        // `msaa_drawn` stays 0 and the statistics show no samples.
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log_warn_once("render-msaa",
                          "renderer: no multisampled target; drawing without antialiasing");
            release_msaa();
            make_target(frame, w, h, true);
        } else {
            msaa_drawn = samples;
        }
    }
    // These depend on the frame's size; draw_blur() makes them again when a blur next needs them.
    release(half_a);
    release(half_b);
}

// Fills `lights` with the enabled lights that can matter to this view, the most important first.
// Directional lights have order -1 and so precede all others; the rest follow by how far the eye
// is from the edge of their reach. Items refer to lights by their place in this list, so it must
// be final before objects are gathered.
void Renderer::Impl::gather_lights(const RenderScene& rs, const Frustum& frustum, Vec3 eye) {
    struct Candidate {
        FrameLight light;
        float order;
    };
    std::vector<Candidate> found;
    for (Light* l : rs.lights()) {
        // Written as !(x > 0) so that an intensity that is not a number is skipped as well.
        if (!l->active_and_enabled() || !(l->intensity > 0.0f)) continue;
        FrameLight f;
        f.radiance = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        f.layers = l->culling_mask.bits;
        float order = -1.0f;  // directional lights first
        if (l->type == LightType::Directional) {
            f.type = FrameLight::Directional;
            f.direction = normalized_or_zero(l->direction());
        } else {
            f.type = l->type == LightType::Spot ? FrameLight::Spot : FrameLight::Point;
            f.position = l->object().position();
            f.range = std::max(l->range, 0.0f);
            if (f.range <= 0.0f || !frustum.intersects_sphere(f.position, f.range)) continue;
            // A light 12 away with range 5 gets 7. An eye inside the range gets 0, and the stable
            // sort leaves such ties in the scene's order.
            order = std::max(glm::distance(eye, f.position) - f.range, 0.0f);
            if (f.type == FrameLight::Spot) {
                f.direction = normalized_or_zero(l->direction());
                // A spot angle of 60 with softness 0.5 has a half angle of 30 degrees: cos_outer
                // is cos 30 = 0.866 and cos_inner is cos 15 = 0.966. Softness 0 would make the two
                // equal, so the inner one is kept slightly larger and their difference can be
                // divided by.
                const float half = glm::radians(std::clamp(l->spot_angle, 0.0f, 179.0f) * 0.5f);
                f.cos_outer = std::cos(half);
                f.cos_inner =
                    std::max(std::cos(half * (1.0f - std::clamp(l->spot_softness, 0.0f, 1.0f))),
                             f.cos_outer + 1e-4f);
            }
        }
        // Walls are usually built on the room box's faces: a margin keeps them inside it.
        f.confined = l->room_bounds(f.room_min, f.room_max);
        // Done with or without a room: light_rows() and add_lit() read these bounds only when
        // `confined` is set.
        f.room_min -= Vec3(0.05f);
        f.room_max += Vec3(0.05f);
        found.push_back({f, order});
    }
    // The nearest lights win when a view holds more than the GPU table.
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
    lights.clear();
    for (size_t i = 0; i < found.size() && i < kMaxFrameLights; ++i)
        lights.push_back(found[i].light);
}

void Renderer::Impl::light_rows() {
    // Must run after gather_lights(), as row i * kLightRows belongs to lights[i]. Rows 0 to 5 are
    // written for each light, so kLightRows may not drop below 6.
    rows.assign(lights.size() * shaders::kLightRows, Vec4(0.0f));
    for (size_t i = 0; i < lights.size(); ++i) {
        const FrameLight& l = lights[i];
        Vec4* row = &rows[i * shaders::kLightRows];
        // Every kind of light goes through the same formula: a directional light is one whose
        // way to the light is the same everywhere and that never fades; a light that is no spot
        // has a cone that lets everything through; one in no room stays in a box round the world.
        const bool directional = l.type == FrameLight::Directional;
        const bool spot = l.type == FrameLight::Spot;
        // A range of 10 gives 0.01 as the last value, so that times the squared distance reaches 1
        // at the edge of the range. Directional lights get 0, which means no fading.
        row[0] = Vec4(directional ? -l.direction : l.position,
                      !directional && l.range > 0.0f ? 1.0f / (l.range * l.range) : 0.0f);
        row[1] = Vec4(l.radiance, 0.0f);
        row[2] = Vec4(l.direction, directional ? 0.0f : 1.0f);
        // For a cosine c, (c - x) * y runs from 0 at the outer cone to 1 at the inner one; cosines
        // 0.866 and 0.966 give y = 10. The -2 and 1 of other lights give at least 1 for any c from
        // -1 to 1.
        row[3] = spot ? Vec4(l.cos_outer, 1.0f / std::max(l.cos_inner - l.cos_outer, 1e-4f), 0, 0)
                      : Vec4(-2.0f, 1.0f, 0, 0);
        row[4] = Vec4(l.confined ? l.room_min : Vec3(-1e30f), 0.0f);
        row[5] = Vec4(l.confined ? l.room_max : Vec3(1e30f), 0.0f);
    }
}

// Adds one or more items for the object. Its box is projected to find the tiles it covers, each
// tile keeps the lights that reach what it shows of the box, and neighbours left with equal lights
// are joined again. When no tile loses a light, cutting would only add draws, so the item goes in
// whole. The lights in `it` must already be sorted.
void Renderer::Impl::add_lit(const Item& it, const Mat4& vp, const Frustum* tiles, int w, int h) {
    if (it.light_count < kSplitFromLights || (it.flags & kBlends)) {
        items.push_back(it);
        return;
    }
    // The tiles the box covers on the screen; all of them when it reaches behind the eye.
    Vec2 lo(1.0f), hi(-1.0f);
    for (int c = 0; c < 8; ++c) {
        // The three bits of `c` choose max or min on x, y and z: c = 5 takes max.x, min.y and
        // max.z. Dividing by w makes sense only in front of the eye, hence the check that follows.
        const Vec4 p = vp * Vec4(c & 1 ? it.max.x : it.min.x, c & 2 ? it.max.y : it.min.y,
                                 c & 4 ? it.max.z : it.min.z, 1.0f);
        if (p.w <= 1e-4f) {
            lo = Vec2(-1.0f);
            hi = Vec2(1.0f);
            break;
        }
        lo = glm::min(lo, Vec2(p) / p.w);
        hi = glm::max(hi, Vec2(p) / p.w);
    }
    const auto tile = [](float ndc, int n) {
        // Of four tiles, 0.1 falls at 0.55 * 4 = 2.2, so in tile 2. Exactly 1 would give 4, and
        // corners off the screen lie further out, so the result is clamped to 0..3.
        return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * n)), 0, n - 1);
    };
    const int tx0 = tile(lo.x, kTilesX), tx1 = tile(hi.x, kTilesX);
    const int ty0 = tile(lo.y, kTilesY), ty1 = tile(hi.y, kTilesY);
    if (tx0 == tx1 && ty0 == ty1) {
        items.push_back(it);
        return;
    }
    // Per tile, the lights whose reach within the box shows in it.
    struct Part {
        uint8_t count;
        uint8_t lights[kLightsPerObject];
    };
    // Only the entries from tx0 to tx1 and ty0 to ty1 are filled, and the loops below read no
    // others.
    Part parts[kTilesX * kTilesY];
    bool fewer = false;
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
            Part& part = parts[ty * kTilesX + tx];
            part.count = 0;
            // The unused tail must be the same everywhere, because memcmp looks at the whole array
            // when tiles are joined here and when draw_scene() batches items.
            std::fill(part.lights, part.lights + kLightsPerObject, kNoLight);
            for (int k = 0; k < it.light_count; ++k) {
                const FrameLight& l = lights[it.lights[k]];
                if (l.type != FrameLight::Directional) {
                    // Only the overlap of the item's box with the cube round the light's range,
                    // cut to the light's room if it has one, can be lit. A tile whose frustum
                    // misses that overlap drops the light. Directional lights reach everywhere, so
                    // they stay in each tile.
                    Vec3 a = glm::max(it.min, l.position - Vec3(l.range));
                    Vec3 b = glm::min(it.max, l.position + Vec3(l.range));
                    if (l.confined) {
                        a = glm::max(a, l.room_min);
                        b = glm::min(b, l.room_max);
                    }
                    if (!tiles[ty * kTilesX + tx].intersects_box(a, b)) continue;
                }
                part.lights[part.count++] = it.lights[k];
            }
            fewer = fewer || part.count < it.light_count;
        }
    if (!fewer) {
        items.push_back(it);
        return;
    }
    // One item for each run of tiles along a row that share their lights.
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1;) {
            // If tiles 0 to 2 of a row have lights {1, 4, 6}, {1, 4, 6} and {1}, the first item
            // covers tiles 0 and 1 and the second covers tile 2. A part left with no lights is
            // still added, or there would be a hole in the surface.
            const Part& part = parts[ty * kTilesX + tx];
            int end = tx + 1;
            while (end <= tx1 && parts[ty * kTilesX + end].count == part.count &&
                   std::memcmp(parts[ty * kTilesX + end].lights, part.lights, kLightsPerObject) == 0)
                ++end;
            Item piece = it;
            piece.light_count = part.count;
            std::copy(part.lights, part.lights + kLightsPerObject, piece.lights);
            // Edges come from the tile index rather than from adding up widths, so neighbours
            // share them exactly: a width of 1366 gives 0, 341, 683, 1024 and 1366, without gaps
            // or overlaps. Tile row 0 is at the bottom, as glScissor counts.
            const int x0 = tx * w / kTilesX, x1 = end * w / kTilesX;
            const int y0 = ty * h / kTilesY, y1 = (ty + 1) * h / kTilesY;
            piece.clip[0] = static_cast<int16_t>(x0);
            piece.clip[1] = static_cast<int16_t>(y0);
            piece.clip[2] = static_cast<int16_t>(x1 - x0);
            piece.clip[3] = static_cast<int16_t>(y1 - y0);
            items.push_back(piece);
            tx = end;
        }
}

// Draws the camera's view into the framebuffer already bound, with the viewport already set.
// Lights come before items, because items store light indices, and sorting comes before the
// instances, because a run is drawn from a consecutive stretch of them. The counts in `stats` are
// only added to here, so render() resets them first.
void Renderer::Impl::draw_scene(Camera& camera) {
    const Color bg = camera.background;
    gl.ClearColor(bg.r, bg.g, bg.b, 1.0f);
    gl.ClearDepthf(1.0f);
    // glClear leaves depth untouched while the depth mask is off, so the mask is opened first.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene* rs = world.find_service<RenderScene>();
    if (!rs) return;

    const Mat4 view_projection = camera.projection_matrix() * camera.view_matrix();
    const Frustum frustum(view_projection);
    const Vec3 eye = camera.object().position();

    // The air: the scene's settings, and the zone the camera stands in.
    const RenderSettings* settings = rs->settings();
    const Fog fog_a = settings ? settings->fog() : Fog{};
    Vec3 ambient = settings ? Vec3(settings->ambient.r, settings->ambient.g, settings->ambient.b)
                            : Vec3(0.18f, 0.18f, 0.2f);
    const FogZone* zone = nullptr;
    float zone_weight = 0.0f;
    for (const FogZone* z : rs->fog_zones()) {
        if (!z->active_and_enabled()) continue;
        const float w = z->weight(eye);
        if (w <= 0.0f) continue;
        // Priority decides and weight only breaks ties: a zone of priority 2 at weight 0.1 beats
        // one of priority 1 at weight 0.9.
        if (!zone || z->priority > zone->priority ||
            (z->priority == zone->priority && w > zone_weight)) {
            zone = z;
            zone_weight = w;
        }
    }
    // Without a zone both fogs are the same and the weight stays 0, so the choice of fogs further
    // down takes the scene's.
    const Fog fog_b = zone ? zone->fog() : fog_a;
    if (zone && zone->override_ambient)
        ambient =
            glm::mix(ambient, Vec3(zone->ambient.r, zone->ambient.g, zone->ambient.b), zone_weight);

    gather_lights(*rs, frustum, eye);
    light_rows();
    stats.lights = static_cast<int>(lights.size());

    // What is in view, with its batch.
    const int view_w = frame.width, view_h = frame.height;
    std::vector<Frustum> tiles;
    tiles.reserve(kTilesX * kTilesY);
    // Row by row from the bottom left, to match the ty * kTilesX + tx by which add_lit() looks
    // tiles up. With four tiles at() gives the edges -1, -0.5, 0, 0.5 and 1.
    for (int ty = 0; ty < kTilesY; ++ty)
        for (int tx = 0; tx < kTilesX; ++tx) {
            const auto at = [](int i, int n) { return -1.0f + 2.0f * static_cast<float>(i) / n; };
            tiles.emplace_back(view_projection, Vec2(at(tx, kTilesX), at(ty, kTilesY)),
                               Vec2(at(tx + 1, kTilesX), at(ty + 1, kTilesY)));
        }
    items.clear();
    for (const MeshRenderer* r : rs->renderers()) {
        if (!r->mesh || !r->active_and_enabled()) continue;
        if (!camera.culling_mask.contains(r->object().layer())) continue;
        // Zeroed, so `clip` has width 0 and the item counts as uncut unless add_lit() cuts it.
        Item it{};
        r->world_bounds(it.min, it.max);
        if (!frustum.intersects_box(it.min, it.max)) {
            ++stats.objects_culled;
            continue;
        }
        // An object whose mesh the cache cannot provide is left out before it is counted as drawn.
        it.mesh = cache->mesh(r->mesh, instance_buffer);
        if (!it.mesh) continue;
        ++stats.objects_drawn;  // once, however many parts of the screen it is drawn in
        stats.triangles += it.mesh->index_count / 3;
        it.texture = cache->texture(r->texture);
        it.flags =
            static_cast<uint8_t>((r->blends() ? kBlends : 0) |
                                 (r->double_sided ? kDoubleSided : 0) | (r->unlit ? kUnlit : 0));
        const Vec3 c = 0.5f * (it.min + it.max) - eye;
        it.depth = glm::dot(c, c);
        it.renderer = r;
        // In a fixed order, so that objects lit alike share a draw.
        if (!r->unlit) {
            it.light_count = static_cast<uint8_t>(
                choose_lights(lights, it.min, it.max, r->object().layer(), it.lights));
            std::sort(it.lights, it.lights + it.light_count);
            add_lit(it, view_projection, tiles.data(), view_w, view_h);
        } else {
            std::fill(it.lights, it.lights + kLightsPerObject, kNoLight);
            items.push_back(it);
        }
    }
    // Opaque by batch (near first within one), then blended ones far to near.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // For opaque items the keys a run compares all come before depth, so items that can share
        // a draw end up side by side. Blended items ignore those keys, as painting from far to
        // near matters more than batching; they share a draw only when they happen to be
        // neighbours.
        const bool ta = a.flags & kBlends, tb = b.flags & kBlends;
        if (ta != tb) return !ta;
        if (ta) return a.depth > b.depth;
        if (a.mesh != b.mesh) return addr(a.mesh) < addr(b.mesh);
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.flags != b.flags) return a.flags < b.flags;
        if (const int l = std::memcmp(a.lights, b.lights, kLightsPerObject); l != 0) return l < 0;
        if (const int c = std::memcmp(a.clip, b.clip, sizeof a.clip); c != 0) return c < 0;
        return a.depth < b.depth;
    });

    // Built in the order of `items`, so an index means the same object in both and a run's range
    // serves for either. Sorting `items` after this would give objects each other's transforms and
    // colours.
    instances.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const MeshRenderer& r = *it.renderer;
        InstanceData& d = instances[i];
        const Mat4& m = r.object().local_to_world();
        // glm keeps a matrix as 16 consecutive floats, column by column, which is also the order
        // GL expects.
        std::copy(&m[0][0], &m[0][0] + 16, d.model);
        d.color[0] = r.color.r, d.color[1] = r.color.g, d.color[2] = r.color.b,
        d.color[3] = r.color.a;
        const float e = r.emission_intensity;
        d.emission[0] = r.emission.r * e, d.emission[1] = r.emission.g * e,
        d.emission[2] = r.emission.b * e;
        d.emission[3] = r.shininess;
        d.tiling[0] = r.tiling.x, d.tiling[1] = r.tiling.y, d.tiling[2] = r.offset.x,
        d.tiling[3] = r.offset.y;
    }
    if (instances.empty()) return;
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    const size_t bytes = instances.size() * sizeof(InstanceData);
    // The size never shrinks, and passing null gives the buffer fresh storage, so the driver need
    // not wait for earlier draws that still read the old contents.
    instance_capacity = std::max(bytes, instance_capacity);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr,
                  GL_STREAM_DRAW);  // orphaned, as the light table
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    // Runs of items that draw as one; opaque runs nearest first, so the depth test rejects early.
    runs.clear();
    for (size_t start = 0; start < items.size();) {
        const Item& first = items[start];
        size_t end = start + 1;
        while (end < items.size() && items[end].mesh == first.mesh &&
               items[end].texture == first.texture && items[end].flags == first.flags &&
               std::memcmp(items[end].lights, first.lights, kLightsPerObject) == 0 &&
               std::memcmp(items[end].clip, first.clip, sizeof first.clip) == 0)
            ++end;
        runs.push_back({start, end, first.depth});
        start = end;
    }
    const auto opaque_end = std::find_if(
        runs.begin(), runs.end(), [&](const Run& r) { return items[r.start].flags & kBlends; });
    // Only the opaque runs are reordered. The blended ones after `opaque_end` must stay far to
    // near, or they would mix in the wrong order.
    std::stable_sort(runs.begin(), opaque_end,
                     [](const Run& a, const Run& b) { return a.depth < b.depth; });
    bool clipped = false;
    // `clipped` remembers whether scissoring is on, so an uncut run after a cut one switches it
    // off. The instance buffer is bound before the attributes are pointed, since GL attribute
    // pointers take the buffer bound at that moment. The byte offset picks the first instance, as
    // OpenGL ES 3.0 has no draw with a base instance: a run starting at 5 begins at 5 *
    // sizeof(InstanceData).
    const auto draw_run = [&](const Run& run) {
        const Item& first = items[run.start];
        if (first.clip[2] > 0) {
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(first.clip[0], first.clip[1], first.clip[2], first.clip[3]);
            clipped = true;
        } else if (clipped) {
            gl.Disable(GL_SCISSOR_TEST);
            clipped = false;
        }
        gl.BindVertexArray(first.mesh->vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer);
        point_instance_attributes(static_cast<GLintptr>(run.start * sizeof(InstanceData)));
        gl.DrawElementsInstanced(GL_TRIANGLES, first.mesh->index_count, GL_UNSIGNED_INT, nullptr,
                                 static_cast<GLsizei>(run.end - run.start));
        ++stats.draw_calls;
    };

    gl.Enable(GL_DEPTH_TEST);
    gl.FrontFace(GL_CCW);
    gl.CullFace(GL_BACK);
    // Software and immediate-mode GPUs light each pixel once after a cheap depth-only pass.
    if (depth_prepass && runs.begin() != opaque_end) {
        depth.use();
        gl.UniformMatrix4fv(depth_view_projection, 1, GL_FALSE, &view_projection[0][0]);
        // This pass writes depth alone. The mask is GL state that outlives the pass, so colour has
        // to be opened again before the surfaces are drawn.
        gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl.DepthMask(GL_TRUE);
        gl.DepthFunc(GL_LESS);
        for (auto r = runs.begin(); r != opaque_end; ++r) {
            if (items[r->start].flags & kDoubleSided)
                gl.Disable(GL_CULL_FACE);
            else
                gl.Enable(GL_CULL_FACE);
            draw_run(*r);
        }
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    // The fogs a pixel needs: none, the one that counts, or the scene's and the zone's mixed
    // while the camera is inside the zone's edge.
    Fog fog_first = fog_a, fog_second = fog_b;
    int fogs = 2;
    // At weight 0.4 both fogs are used and mixed by 0.4. At 0 or 1 just one of them counts, so a
    // program with a single fog does, or one with none when that fog's mode is None.
    if (zone_weight <= 0.0f || zone_weight >= 1.0f) {
        fog_first = zone_weight >= 1.0f ? fog_b : fog_a;
        fogs = fog_first.mode == FogMode::None ? 0 : 1;
    } else if (fog_a.mode == FogMode::None && fog_b.mode == FogMode::None) {
        fogs = 0;
    }
    const auto use_program = [&](int lit_by) -> SceneProgram* {
        SceneProgram* p = scene_program(lit_by, fogs);
        if (!p) return nullptr;
        // glUniform calls act on the current program, so it has to be in use before anything is
        // uploaded, including the light table the loop sends later.
        p->program.use();
        if (p->frame == frames) return p;
        p->frame = frames;
        gl.UniformMatrix4fv(p->view_projection, 1, GL_FALSE, &view_projection[0][0]);
        gl.Uniform3f(p->camera, eye.x, eye.y, eye.z);
        gl.Uniform3f(p->ambient, ambient.x, ambient.y, ambient.z);
        const Vec4 a = fog_terms(fog_first), b = fog_terms(fog_second);
        gl.Uniform4f(p->fog_a, a.x, a.y, a.z, a.w);
        gl.Uniform3f(p->fog_a_color, fog_first.color.r, fog_first.color.g, fog_first.color.b);
        gl.Uniform4f(p->fog_b, b.x, b.y, b.z, b.w);
        gl.Uniform3f(p->fog_b_color, fog_second.color.r, fog_second.color.g, fog_second.color.b);
        gl.Uniform1f(p->fog_mix, zone_weight);
        gl.Uniform1i(p->texture, 0);
        return p;
    };
    gl.ActiveTexture(GL_TEXTURE0);
    // LEQUAL rather than LESS: after a depth prepass the nearest surface meets its own stored
    // depth and must still pass.
    gl.DepthFunc(GL_LEQUAL);
    SceneProgram* program = nullptr;
    std::vector<Vec4> run_lights;

    // No item can have these values, so the first run sets up everything: flags are never
    // negative, and a count of -1 already means unlit.
    int last_flags = -1, last_count = -2;
    const uint8_t* last_lights = nullptr;
    for (const Run& run : runs) {
        const Item& first = items[run.start];
        const int lit_by = (first.flags & kUnlit) ? -1 : first.light_count;
        if (first.flags != last_flags || lit_by != last_count) {
            const bool same_program = lit_by == last_count;
            last_flags = first.flags;
            last_count = lit_by;
            if (!same_program) {
                program = use_program(lit_by);
                // Each program keeps its own light table, so after a switch the lights are sent
                // again even if the previous run used the same ones.
                last_lights = nullptr;
            }
            if (first.flags & kDoubleSided)
                gl.Disable(GL_CULL_FACE);
            else
                gl.Enable(GL_CULL_FACE);
            if (first.flags & kBlends) {
                gl.Enable(GL_BLEND);
                // Alpha has its own factors so that an opaque background stays opaque: drawing
                // alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour's factors would give
                // 0.75.
                gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                     GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are tested against depth but do not write it, so one cannot
                // hide another that is drawn after it.
                gl.DepthMask(GL_FALSE);
            } else {
                gl.Disable(GL_BLEND);
                // After a prepass the opaque depths are already in place, so writing them again
                // would be wasted work.
                gl.DepthMask(depth_prepass ? GL_FALSE : GL_TRUE);
            }
            // Also a uniform of the program, so it is set after a switch of program as well as
            // after a change of flags.
            if (program) gl.Uniform1i(program->double_sided, (first.flags & kDoubleSided) ? 1 : 0);
        }
        // If this variant failed to build, its runs stay undrawn and the rest of the scene goes
        // on.
        if (!program) continue;
        // Runs with equally many lights share a program but may have different lights. Only the
        // first `lit_by` entries are compared, as the rest is filler. Lights {1, 4} become the
        // rows of light 1 followed by those of light 4, so the shader sees a dense table and never
        // the frame's own indices.
        if (lit_by > 0 && (!last_lights || std::memcmp(last_lights, first.lights, lit_by) != 0)) {
            last_lights = first.lights;
            run_lights.clear();
            for (int k = 0; k < lit_by; ++k) {
                const Vec4* row = &rows[first.lights[k] * size_t{shaders::kLightRows}];
                run_lights.insert(run_lights.end(), row, row + shaders::kLightRows);
            }
            gl.Uniform4fv(program->lights, static_cast<GLsizei>(run_lights.size()),
                          &run_lights[0].x);
        }
        gl.BindTexture(GL_TEXTURE_2D, first.texture);
        draw_run(run);
        ++stats.scene_batches;
    }
    // Puts back the state that later steps inherit. A scissor left on would cut the blits and the
    // next clear, and a closed depth mask would keep that clear from resetting depth.
    gl.BindVertexArray(0);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_SCISSOR_TEST);
}

// Runs the current program over the whole viewport with `source` as its input. The caller binds
// the target, the program and `empty_vao` first: the three vertices carry no data, so their
// positions are up to the vertex shader. `source` must not be the texture of the bound target,
// since GL leaves reading and writing the same image undefined.
void Renderer::Impl::fullscreen(GLuint source) {
    gl.BindTexture(GL_TEXTURE_2D, source);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.draw_calls;
}

// Blurs `frame` in place and leaves it bound with its full viewport. Each pass goes sideways from
// half_a to half_b and then upwards back to half_a, because a texture cannot be read while it is
// drawn to. Every pass therefore ends in half_a, which is what gets copied back. The halves are at
// least one pixel each way, so a tiny frame still has valid targets.
void Renderer::Impl::draw_blur(int passes, float spread) {
    const int hw = std::max(1, frame.width / 2), hh = std::max(1, frame.height / 2);
    if (half_a.width != hw || half_a.height != hh) {
        make_target(half_a, hw, hh, false);
        make_target(half_b, hw, hh, false);
    }
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.BindVertexArray(empty_vao);
    gl.ActiveTexture(GL_TEXTURE0);
    // Blurring at half size is cheaper and, upscaled, softer still.
    gl.BindFramebuffer(GL_FRAMEBUFFER, half_a.fbo);
    gl.Viewport(0, 0, hw, hh);
    copy.use();
    gl.Uniform1i(copy_source, 0);
    fullscreen(frame.color);
    blur.use();
    gl.Uniform1i(blur_source, 0);
    for (int i = 0; i < passes; ++i) {
        // With spread 0.5 three passes reach 1, 1.5 and 2 texels. Dividing by the size turns
        // texels into texture coordinates, which run from 0 to 1.
        const float reach = 1.0f + static_cast<float>(i) * std::max(spread, 0.0f);
        gl.BindFramebuffer(GL_FRAMEBUFFER, half_b.fbo);
        gl.Uniform2f(blur_step, reach / static_cast<float>(hw), 0.0f);
        fullscreen(half_a.color);
        gl.BindFramebuffer(GL_FRAMEBUFFER, half_a.fbo);
        gl.Uniform2f(blur_step, 0.0f, reach / static_cast<float>(hh));
        fullscreen(half_b.color);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    gl.Viewport(0, 0, frame.width, frame.height);
    // `copy_source` needs no second upload, as a program keeps its uniforms while another one is
    // in use.
    copy.use();
    fullscreen(half_a.color);
    gl.BindVertexArray(0);
    stats.blur_passes = passes;
}

// Draws the interface and then the frame time readout into whichever framebuffer is bound; `out`
// only supplies the size for the shader. Both share one buffer with the interface first, so the
// readout starts at vertex `layer_count` and, being drawn last, lies on top.
void Renderer::Impl::draw_overlay(const Target& out) {
    const OverlayLayer* layer = world.find_service<OverlayLayer>();
    const size_t layer_count = layer ? layer->vertices().size() : 0;
    if (layer_count == 0 && readout_vertices.empty()) return;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindVertexArray(overlay_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, overlay_buffer);
    const size_t total = layer_count + readout_vertices.size();
    overlay_capacity = std::max(total * sizeof(OverlayVertex), overlay_capacity);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlay_capacity), nullptr,
                  GL_STREAM_DRAW);
    if (layer_count)
        gl.BufferSubData(GL_ARRAY_BUFFER, 0,
                         static_cast<GLsizeiptr>(layer_count * sizeof(OverlayVertex)),
                         layer->vertices().data());
    if (!readout_vertices.empty())
        gl.BufferSubData(GL_ARRAY_BUFFER,
                         static_cast<GLintptr>(layer_count * sizeof(OverlayVertex)),
                         static_cast<GLsizeiptr>(readout_vertices.size() * sizeof(OverlayVertex)),
                         readout_vertices.data());
    overlay.use();
    gl.Uniform2f(ov_screen, static_cast<float>(out.width), static_cast<float>(out.height));
    gl.Uniform1i(ov_texture, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    auto draw = [&](GLuint texture, bool coverage, size_t first, size_t count) {
        // A command that reaches past the uploaded vertices is left out rather than read beyond
        // the buffer's contents.
        if (first + count > total || count == 0) return;
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.Uniform1i(ov_coverage, coverage ? 1 : 0);
        gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
        ++stats.draw_calls;
        ++stats.overlay_draws;
    };
    if (layer)
        for (const OverlayLayer::Command& c : layer->commands())
            draw(cache->texture(c.texture), c.alpha_texture && c.texture, c.first_vertex,
                 c.vertex_count);
    draw(cache->white(), false, layer_count, readout_vertices.size());
    gl.BindVertexArray(0);
    gl.Disable(GL_BLEND);
}

// Copies pixel for pixel to framebuffer 0, the context's own, and leaves that bound. `out` keeps
// its colours, so capture() can still read them afterwards.
void Renderer::Impl::present(const Target& out) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.BlitFramebuffer(0, 0, out.width, out.height, 0, 0, out.width, out.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::Renderer(World& world) : Service(world), impl_(std::make_unique<Impl>(world)) {
    // Something will draw: images are decoded as they load, while the rest of the scene loads.
    Texture::decode_ahead(true);
    // A failed setup is logged and leaves an idle object: render() and finish() return at once and
    // capture() gives back a texture without pixels.
    impl_->ok = impl_->setup();
    if (!impl_->ok) log_error("renderer: ", impl_->error);
}

Renderer::~Renderer() = default;

bool Renderer::ok() const noexcept {
    return impl_->ok;
}
const std::string& Renderer::error() const noexcept {
    return impl_->error;
}
const RenderStats& Renderer::stats() const noexcept {
    return impl_->stats;
}
void Renderer::set_present(bool present) noexcept {
    impl_->present_frames = present;
}
void Renderer::set_suspended(bool suspended) noexcept {
    // The time spent unseen is no frame time.
    if (impl_->suspended && !suspended) {
        // With the count at 0 the next render() records no interval, and with the times cleared it
        // also takes a new starting point.
        impl_->frames = 0;
        impl_->frame_times.clear();
    }
    impl_->suspended = suspended;
}
void Renderer::set_frame_time_readout(bool on) noexcept {
    impl_->readout = on;
}
void Renderer::set_depth_prepass(bool on) noexcept {
    impl_->depth_prepass = on;
}

void Renderer::finish() const {
    // Blocks until the GPU has completed all the commands given so far.
    if (impl_->ok) gl.Finish();
}

// The order of steps matters. A multisampled scene must be resolved before the blur can sample it,
// the blur works at the render size, scaling comes after that, and the interface goes on last at
// the screen's own size, so it is neither blurred nor stretched.
void Renderer::render() {
    Impl& r = *impl_;
    if (!r.ok || r.suspended) return;
    const auto now = std::chrono::steady_clock::now();
    if (r.frames == 0 && r.frame_times.empty()) r.first_frame = now;
    // The first frame after a start has no previous one to measure from, so intervals begin with
    // the second.
    if (r.frames > 0)
        r.frame_times.add(std::chrono::duration<double>(now - r.first_frame).count(),
                          std::chrono::duration<float, std::milli>(now - r.last_frame).count());
    r.last_frame = now;
    ++r.frames;

    Screen& screen = world().service<Screen>();
    // The scene at the render size; the interface on top at the screen's.
    const int w = std::max(1, screen.render_width()), h = std::max(1, screen.render_height());
    const int sw = std::max(1, screen.width()), sh = std::max(1, screen.height());
    // The passes only add to these counts, so each frame starts them from zero.
    r.stats = RenderStats{};
    r.stats.width = sw;
    r.stats.height = sh;
    r.msaa_wanted = screen.antialiasing();
    r.ensure_targets(w, h);
    r.stats.samples = r.msaa_drawn;
    // ensure_targets() may leave a framebuffer it has just built bound, so the target is bound
    // after it.
    gl.BindFramebuffer(GL_FRAMEBUFFER, r.scene_target());
    gl.Viewport(0, 0, w, h);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    Camera* camera = Camera::drawing(world());
    if (camera) {
        r.stats.camera = camera->object().path();
        r.draw_scene(*camera);
    } else {
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (r.msaa_fbo) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, r.msaa_fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r.frame.fbo);
        // GL resolves samples only between equal rectangles of matching formats, both RGBA8 here,
        // so this step cannot scale as well; going to the screen's size is a blit of its own
        // further down.
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        // Once resolved the samples are not needed, and saying so spares tile-based GPUs from
        // writing them out to memory.
        gl.InvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, both);
        gl.BindFramebuffer(GL_FRAMEBUFFER, r.frame.fbo);
    }
    if (camera) {
        const BlurEffect* blur = camera->object().get_component<BlurEffect>();
        if (blur && blur->enabled() && blur->passes() > 0)
            r.draw_blur(blur->passes(), blur->spread);
    }

    // A scene rendered at 1280 x 720 for a 1920 x 1080 screen is stretched into `shown`, and the
    // interface is drawn there. At equal sizes `frame` is itself the output and `shown` is freed.
    // This must be settled before output() is asked for below.
    r.scaled = w != sw || h != sh;
    if (r.scaled) {
        if (r.shown.width != sw || r.shown.height != sh) make_target(r.shown, sw, sh, false);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, r.frame.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, r.shown.fbo);
        gl.BlitFramebuffer(0, 0, w, h, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl.BindFramebuffer(GL_FRAMEBUFFER, r.shown.fbo);
        gl.Viewport(0, 0, sw, sh);
    } else if (r.shown.fbo) {
        release(r.shown);
    }

    r.readout_vertices.clear();
    if (r.readout && !r.frame_times.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f ms  mean %.1f  max %.1f",
                      static_cast<double>(r.frame_times.last()),
                      static_cast<double>(r.frame_times.average()),
                      static_cast<double>(r.frame_times.worst()));
        // A screen 1080 high gives 6.75, rounded to 7 pixels a cell. Low screens keep at least 2.
        const float cell = std::max(2.0f, std::round(static_cast<float>(sh) / 160.0f));
        // Heights are counted from the bottom here, so the top edge is `sh`, and the safe margin
        // and two cells are taken off it.
        const Vec2 top_left(screen.safe_left + 2.0f * cell,
                            static_cast<float>(sh) - screen.safe_top - 2.0f * cell);
        const float width = digit_text_width(text, cell);
        const Color shade{0.0f, 0.0f, 0.0f, 0.6f};
        const Vec2 a = top_left + Vec2(-cell, cell),
                   b = top_left + Vec2(width + cell, -6.0f * cell);
        const OverlayVertex q[4] = {{{a.x, b.y}, {0, 0}, shade},
                                    {{b.x, b.y}, {0, 0}, shade},
                                    {{b.x, a.y}, {0, 0}, shade},
                                    {{a.x, a.y}, {0, 0}, shade}};
        // Two triangles from the four corners, added before the digits so that the digits are
        // drawn over the shade.
        r.readout_vertices.insert(r.readout_vertices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        add_digit_text(r.readout_vertices, text, top_left, cell, Color{1.0f, 0.95f, 0.6f, 1.0f});
    }
    r.draw_overlay(r.output());

    if (!r.msaa_fbo) {
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        // Scaling leaves `shown` bound, while the depth to discard belongs to `frame`. With
        // antialiasing `frame` has no depth, and the multisampled one was already discarded after
        // the resolve.
        gl.BindFramebuffer(GL_FRAMEBUFFER, r.frame.fbo);
        gl.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    if (r.present_frames) r.present(r.output());
    // Every five seconds at 60 frames a second. It comes after the drawing because `items` points
    // at meshes from this cache, and the next draw_scene() clears that list before filling it
    // again.
    if (r.frames % 300 == 0) r.cache->sweep();
    // A browser answers GetError only once the GPU has done the frame's work: ask seldom there.
    if (host::kBrowser && r.frames % 300 != 0) return;
    if (const GLenum e = gl.GetError(); e != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(e));
        log_warn_once("gl-error", "renderer: GL error ", code, " during a frame");
    }
}

// Reads back the last frame as it was shown, interface included, which makes the CPU wait until
// the GPU has drawn it. Before a target exists the texture is returned as constructed, so callers
// should expect one without pixels.
std::shared_ptr<Texture> Renderer::capture() const {
    const Impl& r = *impl_;
    auto t = std::make_shared<Texture>();
    const Target& out = r.output();
    if (!r.ok || !out.fbo) return t;
    const int w = out.width, h = out.height;
    std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, so each takes exactly w * 4 bytes, as `stride` assumes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    t->width = w;
    t->height = h;
    t->pixels.resize(rows.size());
    const size_t stride = static_cast<size_t>(w) * 4;
    // In a picture three rows high, y = 0 takes GL's row 2 and y = 2 takes its row 0.
    for (int y = 0; y < h; ++y)  // GL's rows run from the bottom
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride,
                    &t->pixels[static_cast<size_t>(y) * stride]);
    // Each fourth byte is alpha. The picture is made fully opaque, whatever alpha the drawing left
    // in the target.
    for (size_t i = 3; i < t->pixels.size(); i += 4) t->pixels[i] = 255;
    return t;
}

}  // namespace ld
