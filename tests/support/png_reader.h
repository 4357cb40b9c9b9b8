// Reads back the PNG files that the preview writes (8-bit RGB, unfiltered
// rows, stored deflate blocks), checking every length and checksum.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/png_writer.h"

namespace tolvin::test {

inline std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Null when the bytes are not such a PNG; problem says why.
inline std::unique_ptr<RasterCanvas> ReadStoredPng(const std::vector<std::uint8_t>& png, std::string& problem) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) {
        problem = "no PNG signature";
        return nullptr;
    }
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> zlib;
    bool ended = false;
    for (std::size_t at = 8; at < png.size() && !ended;) {
        if (at + 12 > png.size()) { problem = "chunk cut short"; return nullptr; }
        const std::uint32_t length = Be32(&png[at]);
        if (at + 12 + length > png.size()) { problem = "chunk cut short"; return nullptr; }
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (Crc32(&png[at + 4], 4 + length) != Be32(&png[at + 8 + length])) { problem = "bad CRC in " + type; return nullptr; }
        const std::uint8_t* body = &png[at + 8];
        if (type == "IHDR") {
            width = Be32(body);
            height = Be32(body + 4);
            if (body[8] != 8 || body[9] != 2 || body[12] != 0) { problem = "not 8-bit RGB"; return nullptr; }
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), body, body + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended || width == 0 || height == 0 || zlib.size() < 6) { problem = "incomplete PNG"; return nullptr; }
    std::vector<std::uint8_t> raw;
    std::size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > zlib.size()) { problem = "deflate cut short"; return nullptr; }
        last = zlib[at] & 1;
        if ((zlib[at] >> 1) != 0) { problem = "not a stored block"; return nullptr; }
        const unsigned n = zlib[at + 1] | (zlib[at + 2] << 8);
        const unsigned nn = zlib[at + 3] | (zlib[at + 4] << 8);
        if ((n ^ 0xFFFF) != nn || at + 5 + n > zlib.size()) { problem = "bad stored block"; return nullptr; }
        raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(at + 5), zlib.begin() + static_cast<std::ptrdiff_t>(at + 5 + n));
        at += 5 + n;
    }
    if (at + 4 != zlib.size() || Be32(&zlib[at]) != Adler32(raw.data(), raw.size())) { problem = "bad Adler-32"; return nullptr; }
    if (raw.size() != static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width))) { problem = "wrong data size"; return nullptr; }
    auto canvas = std::make_unique<RasterCanvas>(static_cast<int>(width), static_cast<int>(height));
    std::size_t k = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (raw[k++] != 0) { problem = "filtered row"; return nullptr; }
        for (std::uint32_t x = 0; x < width; ++x, k += 3)
            canvas->SetPixel(static_cast<int>(x), static_cast<int>(y), MakeRgb(raw[k], raw[k + 1], raw[k + 2]));
    }
    return canvas;
}

}  // namespace tolvin::test
