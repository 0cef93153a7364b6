#pragma once

namespace ld {

class Object;

// Whoever comes to look when the player makes a noise: the hunter walks to a dropped item.
// Found by type at the moment of the noise, so a house without a hunter hears nothing.
class NoiseListener {
public:
    virtual ~NoiseListener() = default;
    virtual void GoSoundPosition(Object* pos) = 0;
};

}  // namespace ld
