#include <windows.h>

#include <cstdint>
#include <fstream>

#include "common/le_bytes.h"
#include "common/utf8_path.h"
#include "disk/sector_device.h"
#include "disk/wide_path_win32.h"
#include "graphics/bmp_layout.h"
#include "graphics/bmp_reader.h"
#include "graphics/gdi_canvas_win32.h"
#include "graphics/graphics_backend.h"

namespace tolvin {

std::unique_ptr<Canvas> CreateSurface(int width, int height) { return GdiCanvas::Create(width, height); }

namespace {

// True for a bitmap file whose rows are stored from the top (negative height).
bool IsTopDownBmp(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::uint8_t head[sizeof(BmpFileHeader) + sizeof(BmpInfoHeader)] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    const auto file = LoadLayout<BmpFileHeader>(head);
    const auto info = LoadLayout<BmpInfoHeader>(head + sizeof(BmpFileHeader));
    return file.magic[0] == 'B' && file.magic[1] == 'M' && info.headerSize.get() >= sizeof(BmpInfoHeader) &&
           static_cast<std::int32_t>(info.height.get()) < 0;
}

}  // namespace

std::unique_ptr<Canvas> LoadPictureFile(const std::string& path, Failure& failure) {
    // Wine's LoadImageA gives top-down bitmaps black pixels or refuses them.
    if (IsTopDownBmp(path)) return LoadBmpFile(path, failure);
    // A DIB section keeps the file's own colours whatever the screen's depth.
    HANDLE loaded = LoadImageW(nullptr, WideFromUtf8(path).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!loaded) {
        const DWORD code = GetLastError();
        // Some system loaders refuse layouts that are valid bitmaps (Wine's
        // takes no top-down rows); the portable reader takes those.
        if (auto picture = LoadBmpFile(path, failure)) return picture;
        if (code && failure.systemText.empty()) failure.systemText = SystemErrorText(code);
        return nullptr;
    }
    HBITMAP bitmap = static_cast<HBITMAP>(loaded);
    auto canvas = GdiCanvas::FromBitmap(bitmap);
    DeleteObject(bitmap);
    if (!canvas) {
        failure = Failure(kTextPictureNotCopied, path);
        return nullptr;
    }
    return canvas;
}

}  // namespace tolvin
