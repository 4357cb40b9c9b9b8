#include "graphics/png_writer.h"

#include <algorithm>
#include <array>
#include <string>

namespace tolvin {

namespace {

constexpr std::size_t kStoredBlockMax = 65535;   // bytes in one stored deflate block

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    PutBe32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBe32(out, Crc32(out.data() + typeAt, 4 + body.size()));
}

// A zlib stream that holds the data in stored blocks.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {0x78, 0x01};   // deflate, 32 KiB window, no dictionary
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(kStoredBlockMax, data.size() - at);
        const bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);   // BFINAL, BTYPE 00
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    PutBe32(out, Adler32(data.data(), data.size()));
    return out;
}

}  // namespace

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> EncodePng(const Canvas& canvas, const Rect& area) {
    const int width = std::max(area.width, 1);
    const int height = std::max(area.height, 1);
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);   // filter: none
        for (int x = 0; x < width; ++x) {
            const Rgb c = (x < area.width && y < area.height) ? canvas.GetPixel(area.left + x, area.top + y) : kBlack;
            raw.push_back(RedOf(c));
            raw.push_back(GreenOf(c));
            raw.push_back(BlueOf(c));
        }
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter variants, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace tolvin
