#pragma once
#include <memory>
#include <string>

#include "platform/core/Service.h"
#include "platform/render/Texture.h"

namespace ld {

// What the last frame took; tests and the benchmark read it.
struct RenderStats {
    int width = 0, height = 0;
    int samples = 0;        // the scene's samples a pixel (0: no antialiasing)
    std::string camera;     // object path of the camera that drew; "" when none did
    int draw_calls = 0;     // every draw of the frame: scene batches, blur passes, overlay
    int scene_batches = 0;  // instanced draws of the 3D scene
    int objects_drawn = 0;
    int objects_culled = 0;  // outside the view
    long triangles = 0;
    int lights = 0;  // lights in view, sent to the GPU
    int blur_passes = 0;
    int overlay_draws = 0;
};

// Draws the world once a frame (the render hook, after every other service): the drawing camera's
// view of the enabled MeshRenderers with their lights and fog, the camera's BlurEffect, then the
// overlay layer on top. Objects sharing a mesh, texture and flags go in one instanced draw; the
// rest is sorted to keep state changes few, transparent surfaces last and back to front.
// It needs a current OpenGL ES 3.0 context with the gl table loaded (GlWindow); headless worlds
// have none and never make one. The frame is drawn at the Screen's size into a target of its own
// and then copied to the window, so any frame can be read back (screenshots, tests). A scene whose
// render size is smaller than the screen (a phone's quality setting) is drawn at that size and
// scaled up before the interface is drawn on top at the screen's full size. The scene's edges are
// smoothed with the Screen's antialiasing samples; the interface is drawn after, unsampled.
class Renderer : public Service {
public:
    explicit Renderer(World& world);
    ~Renderer() override;
    int order() const override { return 1000; }

    void render() override;
    // False when the GPU side could not be set up; error() says why, and nothing is drawn.
    bool ok() const noexcept;
    const std::string& error() const noexcept;
    const RenderStats& stats() const noexcept;

    // The last frame: RGBA rows from the top, fully opaque.
    std::shared_ptr<Texture> capture() const;
    // Copy each frame to the window's own framebuffer (on by default).
    void set_present(bool present) noexcept;
    // Draw nothing while the window cannot be seen (minimised, hidden, in the background).
    void set_suspended(bool suspended) noexcept;
    // A frame-time counter in the top left corner, for development.
    void set_frame_time_readout(bool on) noexcept;
    // Lay down depth first, then light each visible pixel once (off by default): for scenes whose
    // shading costs more than drawing them twice.
    void set_depth_prepass(bool on) noexcept;
    // Waits until the GPU has finished every frame so far (benchmarks time whole frames).
    void finish() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ld
