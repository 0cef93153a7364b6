#pragma once
// The renderer's shaders, one dialect (GLSL ES 3.00) for phones, desktops and browsers.
#include <string>

namespace ld::shaders {

constexpr int kMaxFrameLights = 64;

// Surfaces: per-instance transform, colour, emission, tiling and the 8 lights chosen for it.
extern const char* const kSceneVertex;
// Lit or unlit (colour, texture and emission only), under no fog, one, or two mixed.
std::string scene_fragment(bool lit, int fogs);
// Depth only, for the pre-pass that lets every pixel be lit once.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// A triangle that covers the screen, from gl_VertexID alone.
extern const char* const kFullscreenVertex;
extern const char* const kCopyFragment;
extern const char* const kBlurFragment;
// The interface overlay: pixels, a texture (or none) and vertex colours.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace ld::shaders
