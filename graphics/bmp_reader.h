// Reads a Windows bitmap file (.bmp) held in memory into a raster canvas.
//
// Takes what the Windows picture loader takes: the OS/2 core header and the
// 40-, 52-, 56-, 108- and 124-byte info headers; 1, 4 and 8 bits per pixel
// with a palette (plain or run-length encoded), 16 and 32 bits with the
// default or given channel masks, and 24 bits; bottom-up and top-down rows.
// Every offset and length is checked against the data: a truncated or
// inconsistent file is refused with a reason, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/texts.h"
#include "graphics/canvas.h"

namespace tolvin {

// Largest picture accepted, in pixels (a 4096 x 4096 picture).
inline constexpr std::uint64_t kMaxBmpPixels = 4096ull * 4096ull;

// Null when the data is not a bitmap this reader takes; failure says why
// (kTextBmpTooLarge for a picture beyond kMaxBmpPixels).
std::unique_ptr<RasterCanvas> DecodeBmp(const std::uint8_t* data, std::size_t size, Failure& failure);

// Why a picture file gave no picture.
enum class PictureFileError { None, Missing, Folder, Unreadable, TooLarge, NotBmp };

struct PictureFile {
    std::unique_ptr<RasterCanvas> picture;   // null on failure
    PictureFileError error = PictureFileError::None;
    Failure decoding;                        // why the reader refused the bytes (NotBmp, TooLarge)
    std::string systemText;                  // the system's words, when reading failed (Unreadable)
};

// Reads and decodes a BMP file.
PictureFile ReadBmpFile(const std::string& path);

// Why a picture file gave no picture, as a text naming the file, or the key
// of the configuration and the file when a key is given; no failure when it
// gave one.
Failure PictureFailure(const PictureFile& file, const std::string& path, const std::string& key = {});

// ReadBmpFile with its failure naming the file.
std::unique_ptr<RasterCanvas> LoadBmpFile(const std::string& path, Failure& failure);

}  // namespace tolvin
