/*
 * Holds the GLSL text of the renderer's programs, in pairs that meet by the names of their
 * varyings. Surfaces go through kSceneVertex into a body that scene_fragment prefixes with the
 * counts of lights and fogs; the depth pass repeats the same transform with an empty fragment
 * stage. The fullscreen triangle hands v_uv to the copy and blur passes, and the overlay pair
 * draws in pixel coordinates. Attribute locations, uniform names and the rows of u_lights are a
 * contract with the code that fills them, so a change here must be matched there.
 */
#include "platform/render/Shaders.h"

#include <string>

namespace ld::shaders {

// Locations 0 to 2 are read per vertex, 3 to 9 per instance, and i_model0 to i_model3 are the
// columns of the matrix, not its rows. Scaling x by 2 gives the cofactors diag(1, 2, 2), so a
// normal (1, 1, 0) becomes (1, 2, 0) and stays square to the stretched surface. Mirroring x gives
// diag(1, -1, -1) with determinant -1, and the sign turns that into diag(-1, 1, 1). The length of
// v_normal is left as it falls, because the fragment stage normalises after interpolation.
const char* const kSceneVertex = R"(#version 300 es
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;   // rgb emission, a shininess
layout(location = 9) in vec4 i_tiling;     // xy tiling, zw offset
uniform mat4 u_view_projection;
invariant gl_Position;  // the depth pre-pass must reach exactly the same depths
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
flat out vec4 v_color;  // one per object: nothing to interpolate
flat out vec4 v_emission;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // The cofactor matrix keeps normals perpendicular under any scale; its sign follows mirroring.
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    v_normal = cof * a_normal * (det < 0.0 ? -1.0 : 1.0);
    v_world = world.xyz;
    v_uv = a_uv * i_tiling.xy + i_tiling.zw;
    v_color = i_color;
    v_emission = i_emission;
    gl_Position = u_view_projection * world;
}
)";

// Compiled once per kind of surface (see scene_fragment): lit by how many lights, or unlit, and
// under no fog, one, or two mixed, so that no pixel runs code it does not need. The lights are the
// draw's own, in uniforms read at fixed places: software rasterisers and many phone GPUs run both
// sides of a branch and fetch per pixel what an index chosen per pixel points at, so the light's
// kind and room are terms of one formula and the number of lights is fixed when compiling.
const char* const kSceneFragmentBody = R"(
precision highp float;
precision highp int;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
flat in vec4 v_color;
flat in vec4 v_emission;
uniform sampler2D u_texture;
uniform vec3 u_camera;
uniform vec3 u_ambient;
uniform int u_double_sided;
// The scene's fog (a) and, inside a fog zone's edge, the zone's (b), mixed by u_fog_mix. Each fog
// is four terms that give every mode in one formula (see visibility).
uniform vec4 u_fog_a;
uniform vec3 u_fog_a_color;
uniform vec4 u_fog_b;
uniform vec3 u_fog_b_color;
uniform float u_fog_mix;
#if LIGHTS > 0
// Six rows a light:
// 0 xyz position (directional: the way to the light), w = 1 / range^2 (directional: 0)
// 1 rgb radiance
// 2 xyz the way the light travels, w = 1 for a light with a position, 0 for a directional one
// 3 spot: x cos outer, y 1 / (cos inner - cos outer); other lights: -2, 1 (no cone)
// 4, 5 the box the light stays in (a box round the world for a light not confined to a room)
uniform vec4 u_lights[6 * LIGHTS];
#endif
out vec4 o_color;

// Linear fog is the clamped line, exponential ones the power of two; the other part is 1.
float visibility(vec4 fog, float d) {
    return clamp(fog.x * d + fog.y, 0.0, 1.0) * exp2((fog.z + fog.w * d) * d);
}

void main() {
    vec4 base = v_color * texture(u_texture, v_uv);
#if LIT
    vec3 n = normalize(v_normal);
    if (u_double_sided != 0 && !gl_FrontFacing) n = -n;
    vec3 view = normalize(u_camera - v_world);
    float shininess = clamp(v_emission.a, 0.0, 1.0);
    float exponent = mix(4.0, 128.0, shininess);
    vec3 diffuse = u_ambient;
    vec3 specular = vec3(0.0);
#if LIGHTS > 0
    for (int k = 0; k < LIGHTS; ++k) {
        vec4 position = u_lights[6 * k];
        vec4 direction = u_lights[6 * k + 2];
        vec4 cone = u_lights[6 * k + 3];
        vec3 d = position.xyz - v_world * direction.w;
        float d2 = dot(d, d);
        vec3 to_light = d * inversesqrt(max(d2, 1e-8));
        float x = clamp(1.0 - d2 * position.w, 0.0, 1.0);
        float t = clamp((dot(-to_light, direction.xyz) - cone.x) * cone.y, 0.0, 1.0);
        vec3 inside = step(u_lights[6 * k + 4].xyz, v_world) * step(v_world, u_lights[6 * k + 5].xyz);
        float fall = x * x * (t * t * (3.0 - 2.0 * t)) * (inside.x * inside.y * inside.z);
        float lambert = max(dot(n, to_light), 0.0);
        vec3 h = to_light + view;  // zero only for a light straight behind the surface
        h *= inversesqrt(max(dot(h, h), 1e-8));
        float shine = pow(max(dot(n, h), 0.0), exponent) * shininess * (lambert > 0.0 ? 1.0 : 0.0);
        vec3 radiance = u_lights[6 * k + 1].rgb;
        diffuse += radiance * (lambert * fall);
        specular += radiance * (shine * fall);
    }
#endif
    vec3 color = base.rgb * diffuse + specular + v_emission.rgb;
#else
    vec3 color = base.rgb + v_emission.rgb;
#endif
#if FOGS == 1
    color = mix(u_fog_a_color, color, visibility(u_fog_a, distance(u_camera, v_world)));
#elif FOGS == 2
    float d = distance(u_camera, v_world);
    vec3 fogged_a = mix(u_fog_a_color, color, visibility(u_fog_a, d));
    vec3 fogged_b = mix(u_fog_b_color, color, visibility(u_fog_b, d));
    color = mix(fogged_a, fogged_b, u_fog_mix);
#endif
    o_color = vec4(color, base.a);
}
)";

// One formula serves each kind of light in the body. A directional light has w = 0 in rows 0 and
// 2, so d is the direction itself and x stays 1; a cone of -2, 1 gives t = 1, since the dot
// product is at least -1. A ranged light at half its range has x = 1 - 0.25 = 0.75 and fades to
// 0.5625. Fog works alike: linear fog from 10 to 30 is (-0.05, 1.5, 0, 0), which leaves a
// visibility of 0.5 at distance 20.
std::string scene_fragment(int lights, int fogs) {
    // The version line must open a GLSL ES 3.00 source, so the defines follow it and the body
    // carries no version of its own. With lights at -1 this gives LIT 0 and LIGHTS 0; at 0 it
    // gives LIT 1 and LIGHTS 0, which drops the loop and the array, as GLSL allows none of size
    // zero; at 4 u_lights has 24 rows. A fogs value other than 1 or 2 compiles with no fog.
    // Uniforms a variant does not use may have no location in its program.
    return "#version 300 es\n#define LIT " + std::to_string(lights >= 0 ? 1 : 0) + "\n#define LIGHTS " +
           std::to_string(lights > 0 ? lights : 0) + "\n#define FOGS " + std::to_string(fogs) +
           "\n" + kSceneFragmentBody;
}

// Takes the position and matrix from the same locations as kSceneVertex and computes gl_Position
// by the same steps. The invariant qualifier promises equal results only for matching expressions
// and inputs, so a change to the transform belongs in both shaders.
const char* const kDepthVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_view_projection;
invariant gl_Position;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec4 world = model * vec4(a_position, 1.0);
    gl_Position = u_view_projection * world;
}
)";

// Depth is written by the rasteriser, so the stage has nothing to compute, but an ES 3.00 program
// does not link without one. It neither samples a texture nor discards, so a surface drawn with it
// fills depth over its whole area.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Needs a draw of three vertices and no vertex attributes. IDs 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3), with v_uv at (0, 0), (2, 0) and (0, 2); clipping leaves the screen with v_uv from 0
// to 1. One triangle has no diagonal edge across the picture, as two would.
const char* const kFullscreenVertex = R"(#version 300 es
precision highp float;
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Alpha is written as 1 whatever the source holds, so the copy comes out opaque.
const char* const kCopyFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_source;
out vec4 o_color;
void main() { o_color = vec4(texture(u_source, v_uv).rgb, 1.0); }
)";

// Nine taps as five bilinear fetches; u_step is one texel along the pass's axis times its spread.
const char* const kBlurFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_step;
out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb * 0.2270270270;
    c += texture(u_source, v_uv + u_step * 1.3846153846).rgb * 0.3162162162;
    c += texture(u_source, v_uv - u_step * 1.3846153846).rgb * 0.3162162162;
    c += texture(u_source, v_uv + u_step * 3.2307692308).rgb * 0.0702702703;
    c += texture(u_source, v_uv - u_step * 3.2307692308).rgb * 0.0702702703;
    o_color = vec4(c, 1.0);
}
)";

// Maps pixels to clip space: on an 800 x 600 screen (400, 300) lands at (0, 0) and (0, 0) at (-1,
// -1). The y axis is not flipped, so positions count upwards in GL's terms. Both parts of u_screen
// must be above zero, as they divide.
const char* const kOverlayVertex = R"(#version 300 es
precision highp float;
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With coverage the colour comes from the vertex alone and the red channel only scales alpha:
// alpha 0.5 over red 0.5 gives 0.25. Otherwise texture and vertex colour multiply in all four
// channels. The colour is not multiplied by alpha here, so blending has to do that.
const char* const kOverlayFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_coverage;  // the texture's red channel is coverage (text)
out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    o_color = u_coverage != 0 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

}  // namespace ld::shaders
