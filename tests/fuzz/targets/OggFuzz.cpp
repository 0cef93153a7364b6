// An Ogg Vorbis file. Its page checksums are made right first, so that a changed byte reaches the
// decoder instead of being dropped with its page; the length limit is lower than the game's so
// that a run stays fast (the limit is the same code either way).
#include "fuzz/FuzzTarget.h"
#include "fuzz/OggPages.h"
#include "platform/audio/AudioClip.h"

LD_FUZZ_TARGET(ogg) {
    std::vector<uint8_t> bytes(data, data + size);
    ld::test::fix_ogg_pages(bytes);
    std::string error;
    ld::AudioClip::decode(bytes.data(), bytes.size(), error, 20 * 48000);
}
