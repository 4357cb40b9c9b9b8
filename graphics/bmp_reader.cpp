#include "graphics/bmp_reader.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/le_bytes.h"
#include "common/utf8_path.h"
#include "graphics/bmp_layout.h"

namespace tolvin {

namespace {

constexpr std::size_t kFileHeaderBytes = sizeof(BmpFileHeader);
constexpr std::uint32_t kCoreHeaderBytes = sizeof(BmpCoreHeader);
constexpr std::uint32_t kInfoHeaderBytes = sizeof(BmpInfoHeader);

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct BmpInfo {
    std::int64_t width = 0;
    std::int64_t height = 0;   // rows; positive
    bool topDown = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{};   // red, green, blue
    std::size_t paletteOffset = 0;
    std::size_t paletteEntryBytes = 4;
};

// One channel of a pixel through its mask, widened or narrowed to 8 bits.
// Narrow channels repeat their top bits, so that full scale stays 255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    int width = std::popcount(mask);
    std::uint32_t v = (pixel & mask) >> shift;
    if (width > 8) {
        v >>= width - 8;
        width = 8;
    }
    std::uint32_t wide = 0;
    for (int filled = 0; filled < 8; filled += width) wide = (wide << width) | v;
    const int total = ((8 + width - 1) / width) * width;
    return static_cast<std::uint8_t>(wide >> (total - 8));
}

bool ReadHeader(const std::uint8_t* data, std::size_t size, BmpInfo& info, Failure& error) {
    // The file header and the size field that every info header starts with.
    if (size < kFileHeaderBytes + sizeof(Le32) || data[0] != 'B' || data[1] != 'M') {
        error = Failure(kTextBmpNotBmp);
        return false;
    }
    const std::uint8_t* h = data + kFileHeaderBytes;
    const std::uint32_t headerBytes = GetLe32(h);
    if (headerBytes < kCoreHeaderBytes || kFileHeaderBytes + headerBytes > size) {
        error = Failure(kTextBmpHeaderCut);
        return false;
    }
    if (headerBytes == kCoreHeaderBytes) {
        const auto core = LoadLayout<BmpCoreHeader>(h);
        info.width = core.width;
        info.height = core.height;
        info.bits = core.bitCount;
        info.paletteEntryBytes = sizeof(BmpPaletteEntry);
    } else if (headerBytes >= kInfoHeaderBytes) {
        const auto header = LoadLayout<BmpInfoHeader>(h);
        info.width = static_cast<std::int32_t>(header.width.get());
        const auto height = static_cast<std::int32_t>(header.height.get());
        info.topDown = height < 0;
        info.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        info.bits = header.bitCount;
        info.compression = header.compression;
        info.coloursUsed = header.coloursUsed;
    } else {
        error = Failure(kTextBmpHeaderSize, std::to_string(headerBytes));
        return false;
    }
    if (info.width <= 0 || info.height <= 0) {
        error = Failure(kTextBmpNoPixels);
        return false;
    }
    if (static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) > kMaxBmpPixels) {
        error = Failure(kTextBmpTooLarge);
        return false;
    }
    info.paletteOffset = kFileHeaderBytes + headerBytes;
    if (info.bits == 16) info.masks = {0x7C00, 0x03E0, 0x001F};
    if (info.bits == 24 || info.bits == 32) info.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    if (info.compression == kBitfields || info.compression == kAlphaBitfields) {
        if (info.bits != 16 && info.bits != 32) {
            error = Failure(kTextBmpMasksNeedDepth);
            return false;
        }
        // With the 40-byte header the masks follow it; longer headers hold them.
        const std::size_t at = kFileHeaderBytes + kInfoHeaderBytes;
        if (at + sizeof(BmpChannelMasks) > size) {
            error = Failure(kTextBmpMasksCut);
            return false;
        }
        const auto masks = LoadLayout<BmpChannelMasks>(data + at);
        info.masks = {masks.red, masks.green, masks.blue};
        if (headerBytes == kInfoHeaderBytes)
            info.paletteOffset += sizeof(BmpChannelMasks) + (info.compression == kAlphaBitfields ? kBmpAlphaMaskBytes : 0);
    } else if (info.compression == kRle8 && info.bits != 8) {
        error = Failure(kTextBmpRleDepth, "8", "8", "");
        return false;
    } else if (info.compression == kRle4 && info.bits != 4) {
        error = Failure(kTextBmpRleDepth, "4", "4", "");
        return false;
    } else if (info.compression != kRgb && info.compression != kRle8 && info.compression != kRle4) {
        error = Failure(kTextBmpCompression, std::to_string(info.compression));
        return false;
    }
    switch (info.bits) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default:
            error = Failure(kTextBmpDepth, std::to_string(info.bits));
            return false;
    }
    return true;
}

std::vector<Rgb> ReadPalette(const std::uint8_t* data, std::size_t size, const BmpInfo& info) {
    std::size_t count = std::size_t{1} << info.bits;
    if (info.paletteEntryBytes == 4 && info.coloursUsed != 0 && info.coloursUsed < count) count = info.coloursUsed;
    std::vector<Rgb> palette(std::size_t{1} << info.bits, kBlack);   // indices past the table are black
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = info.paletteOffset + i * info.paletteEntryBytes;
        if (at + sizeof(BmpPaletteEntry) > size) break;
        const auto entry = LoadLayout<BmpPaletteEntry>(data + at);
        palette[i] = MakeRgb(entry.red, entry.green, entry.blue);
    }
    return palette;
}

// The canvas row of file row `row` (files store rows bottom-up unless told).
int CanvasRow(const BmpInfo& info, std::int64_t row) {
    return static_cast<int>(info.topDown ? row : info.height - 1 - row);
}

bool DecodeUncompressed(const std::uint8_t* data, std::size_t size, std::size_t offset, const BmpInfo& info,
                        const std::vector<Rgb>& palette, RasterCanvas& canvas, Failure& error) {
    const std::uint64_t stride = ((static_cast<std::uint64_t>(info.width) * info.bits + 31) / 32) * 4;
    if (offset > size || stride * static_cast<std::uint64_t>(info.height) > size - offset) {
        error = Failure(kTextBmpPixelsCut);
        return false;
    }
    for (std::int64_t row = 0; row < info.height; ++row) {
        const std::uint8_t* p = data + offset + stride * static_cast<std::uint64_t>(row);
        const int y = CanvasRow(info, row);
        for (std::int64_t col = 0; col < info.width; ++col) {
            const auto x = static_cast<int>(col);
            const auto c = static_cast<std::size_t>(col);
            Rgb colour = kBlack;
            switch (info.bits) {
                case 1: colour = palette[(p[c / 8] >> (7 - c % 8)) & 1]; break;
                case 4: colour = palette[(p[c / 2] >> (c % 2 ? 0 : 4)) & 0x0F]; break;
                case 8: colour = palette[p[c]]; break;
                case 24: colour = MakeRgb(p[3 * c + 2], p[3 * c + 1], p[3 * c]); break;
                case 16:
                case 32: {
                    const std::uint32_t v = info.bits == 16 ? GetLe16(p + 2 * c) : GetLe32(p + 4 * c);
                    colour = MakeRgb(Channel(v, info.masks[0]), Channel(v, info.masks[1]), Channel(v, info.masks[2]));
                    break;
                }
                default: break;
            }
            canvas.SetPixel(x, y, colour);
        }
    }
    return true;
}

// Run-length encoded 4- and 8-bit pixels. Pixels that the runs skip keep
// palette entry 0; runs past the picture's edge are dropped.
bool DecodeRle(const std::uint8_t* data, std::size_t size, std::size_t offset, const BmpInfo& info,
               const std::vector<Rgb>& palette, RasterCanvas& canvas, Failure& error) {
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()}, palette[0]);
    const bool four = info.compression == kRle4;
    std::int64_t x = 0;
    std::int64_t row = 0;
    auto put = [&](unsigned index) {
        if (x < info.width && row < info.height) canvas.SetPixel(static_cast<int>(x), CanvasRow(info, row), palette[index]);
        ++x;
    };
    std::size_t at = offset;
    while (true) {
        if (at + 2 > size) {
            error = Failure(kTextBmpRunsCut);
            return false;
        }
        const unsigned count = data[at];
        const unsigned value = data[at + 1];
        at += 2;
        if (count > 0) {   // a run of count pixels
            if (x >= info.width || row >= info.height) {   // wholly off the picture: nothing to draw
                x += count;
                continue;
            }
            for (unsigned k = 0; k < count; ++k) put(four ? ((k % 2) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {   // end of line
            x = 0;
            ++row;
        } else if (value == 1) {   // end of picture
            return true;
        } else if (value == 2) {   // move right and up
            if (at + 2 > size) {
                error = Failure(kTextBmpRunsCut);
                return false;
            }
            x += data[at];
            row += data[at + 1];
            at += 2;
        } else {   // value literal pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > size) {
                error = Failure(kTextBmpRunsCut);
                return false;
            }
            for (unsigned k = 0; k < value; ++k)
                put(four ? ((k % 2) ? data[at + k / 2] & 0x0F : data[at + k / 2] >> 4) : data[at + k]);
            at += bytes + (bytes % 2);
        }
        if (row > info.height) return true;   // nothing left to place
    }
}

}  // namespace

std::unique_ptr<RasterCanvas> DecodeBmp(const std::uint8_t* data, std::size_t size, Failure& error) {
    BmpInfo info;
    if (!ReadHeader(data, size, info, error)) return nullptr;
    std::vector<Rgb> palette;
    if (info.bits <= 8) palette = ReadPalette(data, size, info);
    const std::size_t offset = LoadLayout<BmpFileHeader>(data).pixelOffset;
    const bool rle = info.compression == kRle4 || info.compression == kRle8;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(info.width) * info.bits + 31) / 32) * 4;
    if (offset > size || (!rle && stride * static_cast<std::uint64_t>(info.height) > size - offset)) {
        error = Failure(kTextBmpPixelsCut);   // found before any room is made for the pixels
        return nullptr;
    }
    auto canvas = std::make_unique<RasterCanvas>(static_cast<int>(info.width), static_cast<int>(info.height));
    const bool ok = rle ? DecodeRle(data, size, offset, info, palette, *canvas, error)
                        : DecodeUncompressed(data, size, offset, info, palette, *canvas, error);
    if (!ok) return nullptr;
    return canvas;
}

PictureFile ReadBmpFile(const std::string& path) {
    PictureFile result;
    const auto fail = [&](PictureFileError error, std::string systemText = {}) {
        result.error = error;
        result.systemText = std::move(systemText);
        return std::move(result);
    };
    std::error_code ignored;
    if (std::filesystem::is_directory(PathFromUtf8(path), ignored)) return fail(PictureFileError::Folder);
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR || !std::filesystem::exists(PathFromUtf8(path), ignored))
            return fail(PictureFileError::Missing);
        return fail(PictureFileError::Unreadable, std::strerror(code));
    }
    // No bitmap this reader takes is larger than its pixel limit at 32 bits.
    constexpr std::streamoff kMaxFileBytes = static_cast<std::streamoff>(kMaxBmpPixels * 4 + 65536);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return fail(PictureFileError::Unreadable, std::strerror(errno));
    if (size > kMaxFileBytes) return fail(PictureFileError::TooLarge);
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return fail(PictureFileError::Unreadable, std::strerror(errno));
    result.picture = DecodeBmp(bytes.data(), bytes.size(), result.decoding);
    if (!result.picture)
        return fail(result.decoding.text == kTextBmpTooLarge ? PictureFileError::TooLarge : PictureFileError::NotBmp);
    return result;
}

Failure PictureFailure(const PictureFile& file, const std::string& path, const std::string& key) {
    struct Texts {
        PictureFileError error;
        TextId plain;   // names the file
        TextId keyed;   // names the key and the file
    };
    static constexpr Texts kTexts[] = {
        {PictureFileError::Missing, kTextPictureFileMissing, kTextPictureMissing},
        {PictureFileError::Folder, kTextPictureFileIsFolder, kTextPictureIsFolder},
        {PictureFileError::Unreadable, kTextPictureFileUnreadable, kTextPictureUnreadable},
        {PictureFileError::TooLarge, kTextPictureFileTooLarge, kTextPictureTooLarge},
        {PictureFileError::NotBmp, kTextPictureFileNotBmp, kTextPictureNotBmp},
    };
    for (const Texts& t : kTexts) {
        if (t.error != file.error) continue;
        Failure failure = key.empty() ? Failure(t.plain, path, file.systemText) : Failure(t.keyed, key, path, file.systemText);
        return file.error == PictureFileError::NotBmp ? CausedBy(std::move(failure), file.decoding) : failure;
    }
    return {};
}

std::unique_ptr<RasterCanvas> LoadBmpFile(const std::string& path, Failure& failure) {
    PictureFile file = ReadBmpFile(path);
    failure = PictureFailure(file, path);
    return std::move(file.picture);
}

}  // namespace tolvin
