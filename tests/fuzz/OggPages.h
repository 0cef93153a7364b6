#pragma once
// Rewrites the checksum of every Ogg page in a buffer, so that a changed page still reaches the
// decoder (which drops a page whose checksum is wrong). Returns the number of pages found.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ld::test {

inline uint32_t ogg_crc(const uint8_t* p, size_t n) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

inline int fix_ogg_pages(std::vector<uint8_t>& b) {
    int pages = 0;
    for (size_t at = 0; at + 27 <= b.size();) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += b[at + 27 + i];
        if (at + length > b.size()) break;
        std::memset(&b[at + 22], 0, 4);
        const uint32_t crc = ogg_crc(&b[at], length);
        for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        ++pages;
        at += length;
    }
    return pages;
}

}  // namespace ld::test
