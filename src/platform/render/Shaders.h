#pragma once
// The renderer's shaders, one dialect (GLSL ES 3.00) for phones, desktops and browsers.

namespace ld::shaders {

constexpr int kMaxFrameLights = 64;

// Lit surfaces: per-instance transform, colour, emission, tiling and the 8 lights chosen for it.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Depth only, for the pre-pass that lets every pixel be lit once.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// A triangle that covers the screen, from gl_VertexID alone.
extern const char* const kFullscreenVertex;
extern const char* const kCopyFragment;
extern const char* const kBlurFragment;
// The final picture's brightness curve: every channel raised to u_inverse_gamma.
extern const char* const kGradeFragment;
// The interface overlay: pixels, a texture (or none) and vertex colours.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace ld::shaders
