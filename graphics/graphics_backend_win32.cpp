#include <windows.h>

#include "disk/sector_device.h"
#include "graphics/gdi_canvas_win32.h"
#include "graphics/graphics_backend.h"

namespace tolvin {

std::unique_ptr<Canvas> CreateSurface(int width, int height) { return GdiCanvas::Create(width, height); }

std::unique_ptr<Canvas> LoadPictureFile(const std::string& path, std::string& error) {
    // A DIB section keeps the file's own colours whatever the screen's depth.
    HANDLE loaded = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!loaded) {
        const DWORD code = GetLastError();
        error = "cannot load " + path + (code ? ": " + SystemErrorText(code) : std::string(": not a bitmap"));
        return nullptr;
    }
    HBITMAP bitmap = static_cast<HBITMAP>(loaded);
    auto canvas = GdiCanvas::FromBitmap(bitmap);
    DeleteObject(bitmap);
    if (!canvas) {
        error = "cannot copy the picture " + path;
        return nullptr;
    }
    return canvas;
}

}  // namespace tolvin
