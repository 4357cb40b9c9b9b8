// Bitmap files made in memory for the picture tests: every header size,
// depth and compression that the reader takes.
#pragma once

#include <cstdint>
#include <vector>

#include <algorithm>

#include "graphics/canvas.h"

namespace tolvin::test {

inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct BmpShape {
    std::int32_t width = 0;
    std::int32_t height = 0;   // negative: rows from the top
    unsigned bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t headerBytes = 40;            // 12, 40, 108 or 124
    std::vector<Rgb> palette;
    std::vector<std::uint32_t> masks;          // red, green, blue (bitfields)
    std::vector<std::uint8_t> pixels;          // as stored, rows padded by the caller
};

inline std::vector<std::uint8_t> MakeBmp(const BmpShape& s) {
    std::vector<std::uint8_t> header;
    Put32(header, s.headerBytes);
    if (s.headerBytes == 12) {
        Put16(header, static_cast<std::uint32_t>(s.width));
        Put16(header, static_cast<std::uint32_t>(s.height));
        Put16(header, 1);
        Put16(header, s.bits);
    } else {
        Put32(header, static_cast<std::uint32_t>(s.width));
        Put32(header, static_cast<std::uint32_t>(s.height));
        Put16(header, 1);
        Put16(header, s.bits);
        Put32(header, s.compression);
        Put32(header, static_cast<std::uint32_t>(s.pixels.size()));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, static_cast<std::uint32_t>(s.palette.size()));
        Put32(header, 0);
        if (s.headerBytes > 40) {
            for (std::size_t i = 0; i < 3; ++i) Put32(header, i < s.masks.size() ? s.masks[i] : 0);
            while (header.size() < s.headerBytes) header.push_back(0);
        } else {
            for (std::uint32_t m : s.masks) Put32(header, m);   // after the 40-byte header
        }
    }
    for (Rgb c : s.palette) {
        header.push_back(BlueOf(c));
        header.push_back(GreenOf(c));
        header.push_back(RedOf(c));
        if (s.headerBytes != 12) header.push_back(0);
    }
    std::vector<std::uint8_t> file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + header.size() + s.pixels.size()));
    Put32(file, 0);
    Put32(file, static_cast<std::uint32_t>(14 + header.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    return file;
}

// The canvas as an uncompressed bitmap of 1, 4, 8, 24 or 32 bits per pixel,
// rows stored bottom-up. With a palette every pixel must be one of its colours.
inline std::vector<std::uint8_t> EncodeBmp(const Canvas& c, unsigned bits, const std::vector<Rgb>& palette = {}) {
    BmpShape s{c.Width(), c.Height(), bits, 0, 40, palette, {}, {}};
    const std::size_t stride = ((static_cast<std::size_t>(c.Width()) * bits + 31) / 32) * 4;
    for (int y = c.Height() - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < c.Width(); ++x) {
            const Rgb p = c.GetPixel(x, y);
            const auto at = static_cast<std::size_t>(x);
            if (bits <= 8) {
                const auto index = static_cast<unsigned>(std::find(palette.begin(), palette.end(), p) - palette.begin());
                const unsigned perByte = 8 / bits;
                const unsigned shift = bits * (perByte - 1 - at % perByte);
                row[at / perByte] = static_cast<std::uint8_t>(row[at / perByte] | (index << shift));
            } else {
                const std::size_t bytes = bits / 8;
                row[bytes * at] = BlueOf(p);
                row[bytes * at + 1] = GreenOf(p);
                row[bytes * at + 2] = RedOf(p);
            }
        }
        s.pixels.insert(s.pixels.end(), row.begin(), row.end());
    }
    return MakeBmp(s);
}

}  // namespace tolvin::test
