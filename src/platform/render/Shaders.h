#pragma once
// The renderer's shaders, one dialect (GLSL ES 3.00) for phones, desktops and browsers.
#include <string>

namespace ld::shaders {

// Surfaces: per-instance transform, colour, emission and tiling.
extern const char* const kSceneVertex;
// Lit by `lights` lights (0 and up: ambient only) or, at -1, unlit (colour, texture and emission
// only); under no fog, one, or two mixed.
std::string scene_fragment(int lights, int fogs);
constexpr int kLightRows = 6;  // vec4 uniforms a light takes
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
