#pragma once

namespace ld {

// A hiding place the day restart empties: the player comes out (the hidden flag and the hide
// camera off, a locker's door shut, any switch in or out stopped) and it is ready for a press.
// The restart finds every one in the scene at that moment.
class HideReset {
public:
    virtual ~HideReset() = default;
    virtual void ResetHiding() = 0;
};

}  // namespace ld
