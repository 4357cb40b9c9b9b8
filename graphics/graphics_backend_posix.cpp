#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/bmp_reader.h"
#include "graphics/graphics_backend.h"

namespace tolvin {

std::unique_ptr<Canvas> CreateSurface(int width, int height) { return std::make_unique<RasterCanvas>(width, height); }

std::unique_ptr<Canvas> LoadPictureFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // No bitmap this reader takes is larger than its pixel limit at 32 bits.
    constexpr std::streamoff kMaxFileBytes = static_cast<std::streamoff>(kMaxBmpPixels * 4 + 65536);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        error = path + " is too large for a picture";
        return nullptr;
    }
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::string why;
    auto picture = DecodeBmp(bytes.data(), bytes.size(), why);
    if (!picture) {
        error = path + ": " + why;
        return nullptr;
    }
    return picture;
}

}  // namespace tolvin
