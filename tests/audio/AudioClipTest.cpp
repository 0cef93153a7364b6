/*
 * Checks that AudioClip::decode turns WAV and Ogg Vorbis bytes into 16-bit samples, and that what
 * it refuses comes back as a false result with a reason in the error string. WAV input is
 * assembled in memory by the small byte writers, so a case can bend one header field at a time,
 * while Ogg input comes from a tone file kept beside the tests. The same tone is also loaded by
 * name through Assets, and the last test covers the length limit for both formats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/OggPages.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"

namespace ld::test {
namespace {

// Appends the low 16 bits, low byte first, as RIFF files store numbers whatever the byte order of
// the host. put32 builds on it, low half first.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xff));
    b.push_back(static_cast<uint8_t>(v >> 8 & 0xff));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Reads exactly four characters, so the text must have at least four. That is why the format tag
// is written "fmt " with its trailing space.
void tag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

struct WavSpec {
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint16_t format = 1;
    bool extensible = false;
    bool junk_chunk = false;    // an odd-sized chunk before the data
    uint32_t claimed_data = 0;  // 0: the real size
};

// Writes header, format chunk, optional odd chunk and data in that order. The RIFF length stays 0,
// so the cases that decode also show that the decoder does not depend on it.
std::vector<uint8_t> wav(const std::vector<uint8_t>& data, const WavSpec& s = {}) {
    const uint32_t rate = 44100;
    std::vector<uint8_t> b;
    tag(b, "RIFF");
    put32(b, 0);
    tag(b, "WAVE");
    tag(b, "fmt ");
    // The extensible format chunk is the 16 plain bytes plus the 24 written below: 2 + 2 + 4 + 2 +
    // 14 = 40. The count must match what is written, or a reader would look for the next chunk in
    // the wrong place.
    put32(b, s.extensible ? 40 : 16);
    put16(b, s.extensible ? 0xFFFE : s.format);
    put16(b, s.channels);
    put32(b, rate);
    put32(b, rate * s.channels * s.bits / 8);
    put16(b, static_cast<uint16_t>(s.channels * s.bits / 8));
    put16(b, s.bits);
    if (s.extensible) {
        put16(b, 22);
        put16(b, s.bits);
        put32(b, 0);
        put16(b, s.format);  // the sub-format GUID starts with the format code
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    if (s.junk_chunk) {
        tag(b, "LIST");
        // The size says 3 but four bytes follow: RIFF pads odd chunks to an even length without
        // counting the pad. A reader that skips only 3 would start at the pad byte and miss the
        // data tag.
        put32(b, 3);
        for (uint8_t v : {1, 2, 3, 0}) b.push_back(v);
    }
    tag(b, "data");
    put32(b, s.claimed_data ? s.claimed_data : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(AudioClip, ReadsPcmWav) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int channels;
        std::vector<int16_t> samples;
    };
    // Samples are little-endian and signed, so F0 FF is -16. An 8-bit value v becomes (v - 128) *
    // 256, which takes 255 to 32512 and 0 to -32768. In the cut-short case 400 bytes are claimed
    // and 6 are there: one 4-byte stereo frame is kept and the lone sample 3 is dropped.
    const Case cases[] = {
        {"16-bit mono", wav({0x10, 0x00, 0xF0, 0xFF}), 1, {16, -16}},
        {"8-bit mono is centred on 128",
         wav({128, 255, 0}, {.bits = 8}),
         1,
         {0, 127 * 256, -128 * 256}},
        {"16-bit stereo", wav({1, 0, 2, 0, 3, 0, 4, 0}, {.channels = 2}), 2, {1, 2, 3, 4}},
        {"extensible, after an odd chunk",
         wav({5, 0}, {.extensible = true, .junk_chunk = true}),
         1,
         {5}},
        {"data cut short keeps whole frames",
         wav({1, 0, 2, 0, 3, 0}, {.channels = 2, .claimed_data = 400}),
         2,
         {1, 2}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = AudioClip::decode(c.bytes.data(), c.bytes.size(), error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->channels, c.channels) << c.what;
        EXPECT_EQ(clip->sample_rate, 44100) << c.what;
        EXPECT_EQ(clip->samples, c.samples) << c.what;
    }
}

TEST(AudioClip, RefusesWhatItCannotPlayAndSaysWhy) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // Each case needs only a part of the message, so the wording around it may change. The bare
    // RIFF/WAVE header ends before any chunk, and the OggS case has the right magic but too few
    // bytes for a page header.
    const Case cases[] = {
        {wav({0, 0, 0, 0}, {.bits = 32, .format = 3}), "only 8- and 16-bit PCM"},
        {wav({0, 0, 0}, {.bits = 24}), "only 8- and 16-bit PCM"},
        {wav({0, 0}, {.channels = 6}), "only mono or stereo"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "without its format"},
        {{'I', 'D', '3', 3, 0, 0}, "neither a WAV nor an Ogg Vorbis file"},
        {{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}, "not a readable Ogg Vorbis stream"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::decode(c.bytes.data(), c.bytes.size(), error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(AudioClip, ReadsOggVorbisAndLoadsByName) {
    // Found from the path of this source file as the compiler saw it, so the test does not depend
    // on the working directory.
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "data";
    Assets assets("", data.string());
    std::string error;
    auto tone = assets.load<AudioClip>("tone", &error);  // tone.ogg: a quarter second of 440 Hz
    ASSERT_TRUE(tone) << error;
    EXPECT_EQ(tone->name(), "tone");
    EXPECT_EQ(tone->channels, 1);
    EXPECT_EQ(tone->sample_rate, 22050);
    EXPECT_NEAR(tone->length(), 0.25, 0.01);
    // A loudness floor: a decode of the right length that held only silence would pass the checks
    // above but not this one.
    int16_t peak = 0;
    for (int16_t s : tone->samples)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_GT(peak, 8000);

    EXPECT_FALSE(assets.load<AudioClip>("sfx/none_such", &error));
    EXPECT_NE(error.find("no sound \"sfx/none_such\""), std::string::npos) << error;
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector, not an error.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A clip longer than the limit is refused, whatever length its file claims: a small file cannot
// make the game decode gigabytes.
TEST(AudioClip, AClipLongerThanTheLimitIsRefused) {
    const std::filesystem::path data = std::filesystem::path(__FILE__).parent_path() / "data";
    std::vector<uint8_t> tone = read_bytes(data / "tone.ogg");  // 5512 sample frames
    std::string error;
    // The limit is inclusive: 5512 frames pass a limit of 5512 and fail one of 5000.
    ASSERT_TRUE(AudioClip::decode(tone.data(), tone.size(), error, 5512)) << error;
    EXPECT_FALSE(AudioClip::decode(tone.data(), tone.size(), error, 5000));
    EXPECT_NE(error.find("more than 5000 sample frames: too long"), std::string::npos) << error;
    // Its last page claiming hours changes nothing: the decoder trusts what the pages hold.
    size_t last = tone.size() - 4;
    while (last > 0 && std::memcmp(&tone[last], "OggS", 4) != 0) --last;
    // Twenty hours at 22050 Hz are 1,587,600,000 frames. The position of an Ogg page is a 64-bit
    // little-endian number at bytes 6 to 13 of its header, hence the eight shifted bytes.
    const uint64_t hours = 20ull * 3600 * 22050;
    for (int i = 0; i < 8; ++i) tone[last + 6 + i] = static_cast<uint8_t>(hours >> (8 * i));
    // An Ogg page's checksum covers its header too, so the edited page has to be mended before it
    // is decoded. Otherwise the test would be about a damaged page and not about a false length.
    ASSERT_EQ(fix_ogg_pages(tone), 3);
    auto clip = AudioClip::decode(tone.data(), tone.size(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_LT(clip->length(), 0.3);
    // 202 zero bytes are 101 mono 16-bit frames, one more than the limit passed below.
    const std::vector<uint8_t> long_wav = wav(std::vector<uint8_t>(2 * 101, 0));
    EXPECT_FALSE(AudioClip::decode(long_wav.data(), long_wav.size(), error, 100));
    EXPECT_NE(error.find("WAV of more than 100 sample frames"), std::string::npos) << error;
}

}  // namespace
}  // namespace ld::test
