/*
 * Loads small scenes from JSON text, without a window or renderer, and checks what becomes of
 * them. Keys are followed into component fields, enabled components into the lists RenderScene
 * keeps, and mistakes into the harness's issues. Later tests change what is active after loading
 * and expect the lists to follow, or give cameras values that no projection can be made from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "platform/render/FogZone.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSettings.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Every key the renderer's components document, in one scene: a typo in a registration shows here.
TEST(RenderSceneKeys, EveryKeyLoadsAndLandsInItsField) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Eyes", "components": [
            {"type": "Camera", "fieldOfView": 50, "cullingMask": ["Default", "Item"]},
            {"type": "BlurEffect", "iterations": 2.5, "spread": 1.5}]},
        {"name": "Air", "components": [{"type": "RenderSettings", "ambient": "#102030", "fogMode": "ExponentialSquared",
            "fogColor": [0.1, 0.2, 0.3], "fogStart": 1, "fogEnd": 9, "fogDensity": 0.2}]},
        {"name": "Basement", "components": [{"type": "FogZone", "fogMode": "Linear", "fogColor": "#00ff00", "fogStart": 2,
            "fogEnd": 8, "fogDensity": 0.3, "overrideAmbient": true, "ambient": "#010203", "blend": 2, "priority": 3}]},
        {"name": "Lamp", "components": [{"type": "Light", "kind": "Spot", "color": "#ffcc88", "intensity": 2, "range": 4,
            "spotAngle": 60, "spotSoftness": 0.5, "cullingMask": ["Default"], "room": "Air"}]},
        {"name": "Bed", "components": [{"type": "MeshRenderer", "mesh": "primitives/stairs4", "color": [1, 0, 0, 0.5],
            "tiling": [2, 3], "offset": [0.5, 0], "emission": "#ff8800", "emissionIntensity": 0.5, "shininess": 0.8,
            "transparent": true, "doubleSided": true, "unlit": true}]}]})"));
    // Catches a key that loads with a complaint even if no line below looks at its field.
    for (const auto& i : h.issues()) ADD_FAILURE() << i.to_string();
    // Layer names become bits: "Default" is bit 0 and "Item" bit 11, together 1 + 2048 = 2049.
    EXPECT_EQ(h.get<Camera>("Eyes")->culling_mask.bits, (1u << 0) | (1u << 11));
    EXPECT_FLOAT_EQ(h.get<BlurEffect>("Eyes")->spread, 1.5f);
    EXPECT_EQ(h.get<RenderSettings>("Air")->fog_mode, FogMode::ExponentialSquared);
    EXPECT_EQ(h.get<FogZone>("Basement")->priority, 3);
    EXPECT_TRUE(h.get<FogZone>("Basement")->override_ambient);
    const Light* lamp = h.get<Light>("Lamp");
    EXPECT_EQ(lamp->type, LightType::Spot);
    EXPECT_FLOAT_EQ(lamp->spot_softness, 0.5f);
    // The scene gives the room as an object's name, and the field must lead to that very object.
    EXPECT_EQ(lamp->room.get(), h.find("Air"));
    const MeshRenderer* bed = h.get<MeshRenderer>("Bed");
    // Ends the test on a null mesh, since the next line reads through it.
    ASSERT_NE(bed->mesh, nullptr);
    EXPECT_EQ(bed->mesh->name(), "primitives/stairs4");
    EXPECT_EQ(bed->offset, Vec2(0.5f, 0));
    // The bed is marked transparent and its colour has alpha 0.5 as well, so this does not tell
    // which of the two makes it blend.
    EXPECT_TRUE(bed->unlit && bed->double_sided && bed->blends());
    // Enabled components are listed for the renderer, headless too.
    const RenderScene& scene = h.world().service<RenderScene>();
    EXPECT_EQ(scene.renderers().size(), 1u);
    EXPECT_EQ(scene.lights().size(), 1u);
    EXPECT_EQ(scene.fog_zones().size(), 1u);
    EXPECT_EQ(scene.settings(), h.get<RenderSettings>("Air"));
    // Two ways of leaving the lists: the whole object goes inactive, or the one component is
    // disabled. No step comes between these calls and the checks, so the lists have to change at
    // once.
    h.find("Bed")->set_active(false);
    h.get<Light>("Lamp")->set_enabled(false);
    EXPECT_TRUE(scene.renderers().empty());
    EXPECT_TRUE(scene.lights().empty());
}

TEST(RenderSceneKeys, AMissingMeshOrTextureIsReportedAndTheObjectStaysInert) {
    Harness h;
    // The result is not asserted here, because this scene is meant to raise issues; they are what
    // the test reads.
    h.load_scene_text(R"({"objects": [
        {"name": "Chair", "components": [{"type": "MeshRenderer", "mesh": "meshes/chair", "texture": "textures/none"}]},
        {"name": "Table", "components": [{"type": "MeshRenderer", "mesh": "primitives/box"}]}]})",
                      "house.json");
    // Exactly two, one for each bad key of the chair and none for the table. It has to hold before
    // the entries are read by index.
    ASSERT_EQ(h.issues().size(), 2u);
    // The file is the name passed along with the scene text, and the field is the component type
    // and the key joined by a dot.
    EXPECT_EQ(h.issues()[0].file, "house.json");
    EXPECT_EQ(h.issues()[0].object, "Chair");
    EXPECT_EQ(h.issues()[0].field, "MeshRenderer.mesh");
    // The message names the file that was looked for, with the ending the scene leaves out.
    EXPECT_NE(h.issues()[0].message.find("meshes/chair.obj"), std::string::npos)
        << h.issues()[0].message;
    EXPECT_EQ(h.issues()[1].field, "MeshRenderer.texture");
    // The component is still there, only without a mesh, and the mistake in it does not keep the
    // next object from loading.
    EXPECT_EQ(h.get<MeshRenderer>("Chair")->mesh, nullptr);
    EXPECT_NE(h.get<MeshRenderer>("Table")->mesh, nullptr);
    h.step();  // nothing to draw is no trouble
}

TEST(RenderSceneKeys, ASecondRenderSettingsIsIgnoredUntilTheFirstGoes) {
    Harness h;
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "First", "components": [{"type": "RenderSettings"}]},
        {"name": "Second", "components": [{"type": "RenderSettings"}]}]})"));
    RenderScene& scene = h.world().service<RenderScene>();
    // The one loaded first holds the place while both are active.
    EXPECT_EQ(scene.settings(), h.get<RenderSettings>("First"));
    // The second was never switched off or loaded again, so it must take over from the state it
    // was already in.
    h.find("First")->set_active(false);
    EXPECT_EQ(scene.settings(), h.get<RenderSettings>("Second"));
}

TEST(RenderSceneKeys, ACameraThatCannotMakeAViewStillGivesAFiniteOne) {
    Harness h;
    // A has its far plane behind its near one. For B and C the usual scale 1 / tan(angle / 2) has
    // no usable value: tan(0) is 0 and tan(90°) has no finite value. D has a view of no height,
    // which would mean dividing by 0.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "A", "components": [{"type": "Camera", "near": 0, "far": -1}]},
        {"name": "B", "components": [{"type": "Camera", "fieldOfView": 0}]},
        {"name": "C", "components": [{"type": "Camera", "fieldOfView": 180}]},
        {"name": "D", "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 0}]}]})"));
    for (const char* name : {"A", "B", "C", "D"}) {
        const Mat4 p = h.get<Camera>(name)->projection_matrix();
        // All 16 elements are looked at, column by column as glm stores them. They need only be
        // finite; which view comes out is left open.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r])) << name;
    }
}

}  // namespace
}  // namespace ld::test
