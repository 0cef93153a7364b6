#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace ld {

class Object;
class Slider;
class VirtualInput;

// The view part of the movement controller: turns the body about the vertical axis and pitches
// the camera from the look axes "MX" and "MY", scaled by the sensitivity slider's value.
struct MouseLook {
    static constexpr const char* kStructName = "MouseLook";

    float XSensitivity = 50.0f;
    float YSensitivity = 50.0f;
    bool clampVerticalRotation = true;
    float MinimumX = -90.0f;
    float MaximumX = 90.0f;
    Ref<Slider> sensivitySlider;  // none: the look speed is not scaled
    bool smooth = false;
    float smoothTime = 5.0f;

    Quat m_CharacterTargetRot{1.0f, 0.0f, 0.0f, 0.0f};
    Quat m_CameraTargetRot{1.0f, 0.0f, 0.0f, 0.0f};

    void Init(const Object& character, const Object& camera);
    void LookRotation(const VirtualInput& controls, float dt, Object& character, Object& camera);
    // Turns the body and the camera at once so that the camera faces `point`, keeping the targets
    // in step with the view (within the pitch limits).
    void AimAt(Vec3 point, Object& character, Object& camera);
    // The camera pitch in degrees of a target rotation: negative looks up.
    static float pitch_of(const Quat& cameraRotation);

    static void describe(StructBuilder<MouseLook>& s);

private:
    Quat ClampRotationAroundXAxis(Quat q) const;
};

}  // namespace ld
