#pragma once

namespace ld {

// Something that builds up a dose on the player over time (the gas room): the day restart clears
// it, so a collapse the death gate refused cannot fire on the new day. Found by type at the
// moment of the reset.
class ExposureReset {
public:
    virtual ~ExposureReset() = default;
    virtual void ClearExposure() = 0;
};

}  // namespace ld
