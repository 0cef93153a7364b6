/*
 * Turns look input into a yaw of the body and a pitch of the camera. Both are kept as target
 * rotations that LookRotation advances and then applies, at once or eased. Init has to take the
 * starting rotations first, and AimAt rewrites the targets along with the objects so that the next
 * look step continues from there.
 */
#include "player/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/VirtualInput.h"
#include "platform/ui/Slider.h"

namespace ld {

void MouseLook::describe(StructBuilder<MouseLook>& s) {
    s.field("XSensitivity", &MouseLook::XSensitivity,
            "Yaw, degrees per second per unit of \"MX\" at slider 1");
    s.field("YSensitivity", &MouseLook::YSensitivity,
            "Pitch, degrees per second per unit of \"MY\" at slider 1");
    s.field("clampVerticalRotation", &MouseLook::clampVerticalRotation, "Limit the camera pitch");
    s.field("MinimumX", &MouseLook::MinimumX, "Lowest pitch in degrees (negative looks up)");
    s.field("MaximumX", &MouseLook::MaximumX, "Highest pitch in degrees");
    s.field("sensivitySlider", &MouseLook::sensivitySlider,
            "Slider whose value multiplies the look speed");
    s.field("smooth", &MouseLook::smooth, "Ease towards the target rotations");
    s.field("smoothTime", &MouseLook::smoothTime, "Easing rate per second");
}

void MouseLook::Init(const Object& character, const Object& camera) {
    m_CharacterTargetRot = character.local_rotation();
    m_CameraTargetRot = camera.local_rotation();
}

void MouseLook::LookRotation(const VirtualInput& controls, float dt, Object& character,
                             Object& camera) {
    const Slider* slider = sensivitySlider.get();
    const float scale = slider ? slider->value : 1.0f;
    // At sensitivity 50, full axis, slider 1 and a frame of 0.02 s this is one degree.
    const float yRot = controls.axis("MX") * XSensitivity * dt * scale;
    const float xRot = controls.axis("MY") * YSensitivity * dt * scale;

    m_CharacterTargetRot = glm::normalize(m_CharacterTargetRot * angle_axis(yRot, kUp));
    // Negated because negative pitch looks up, so a positive "MY" raises the view. Normalizing
    // keeps rounding errors from piling up.
    m_CameraTargetRot = glm::normalize(m_CameraTargetRot * angle_axis(-xRot, kRight));
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);

    if (smooth) {
        // At rate 5 a frame of 0.02 s covers a tenth of the remaining turn; the clamp keeps a long
        // frame from overshooting.
        const float t = std::clamp(smoothTime * dt, 0.0f, 1.0f);
        character.set_local_rotation(
            glm::slerp(character.local_rotation(), m_CharacterTargetRot, t));
        camera.set_local_rotation(glm::slerp(camera.local_rotation(), m_CameraTargetRot, t));
    } else {
        character.set_local_rotation(m_CharacterTargetRot);
        camera.set_local_rotation(m_CameraTargetRot);
    }
}

void MouseLook::AimAt(Vec3 point, Object& character, Object& camera) {
    const Vec3 d = point - camera.position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // A point at the camera itself gives no direction, so the view stays.
    if (flat < 1e-6f && std::fabs(d.y) < 1e-6f) return;
    const Quat parent =
        character.parent() ? character.parent()->rotation() : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Straight above or below there is no heading, and the body keeps its target. The parent's
    // inverse turns the world yaw into a local rotation.
    if (flat > 1e-6f) {
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        m_CharacterTargetRot = glm::normalize(glm::inverse(parent) * angle_axis(yaw, kUp));
    }
    const float pitch = glm::degrees(std::atan2(d.y, flat));
    m_CameraTargetRot = angle_axis(-pitch, kRight);
    if (clampVerticalRotation) m_CameraTargetRot = ClampRotationAroundXAxis(m_CameraTargetRot);
    character.set_local_rotation(m_CharacterTargetRot);
    camera.set_local_rotation(m_CameraTargetRot);
}

float MouseLook::pitch_of(const Quat& q) {
    // A w near zero is a half turn, where the division below would fail; the sign of x picks the
    // side.
    if (std::fabs(q.w) < 1e-7f) return q.x >= 0.0f ? 180.0f : -180.0f;
    return 2.0f * glm::degrees(std::atan(q.x / q.w));
}

Quat MouseLook::ClampRotationAroundXAxis(Quat q) const {
    // Reduced to a pure pitch: the half-angle's tangent is x over w.
    const float angleX = std::clamp(pitch_of(q), MinimumX, MaximumX);
    if (std::fabs(q.w) < 1e-7f) q = Quat(1.0f, 0.0f, 0.0f, 0.0f);
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // With w at 1 and no y or z, a pitch of 100 limited to 90 gives x = tan 45° = 1, which
    // normalizes to a 90 degree turn.
    q.x = std::tan(glm::radians(angleX) * 0.5f);
    return glm::normalize(q);
}

}  // namespace ld
