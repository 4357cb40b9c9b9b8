#include "win32/resources.h"

#include <cstring>
#include <vector>

#include "app/texts.h"
#include "win32/shell.h"

namespace tolvin::win32 {

std::uint32_t CopyRcdataResource(int id, void* destination, std::uint32_t capacity) {
    const HINSTANCE instance = TheProcess().instance;
    const HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const DWORD size = found ? SizeofResource(instance, found) : 0;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0 || size > capacity) {
        MessageBoxA(GetActiveWindow(), PreloadedText(kTextInvalidResource), nullptr, MB_ICONERROR);
        return 0;
    }
    std::memcpy(destination, bytes, size);
    return size;
}

void FillComboFromStringList(int stringId, HWND dialog, int comboId, unsigned maxCount) {
    std::vector<char> list(4096, '\0');
    // LoadStringA keeps the NULs between the items; the count excludes the final one.
    const int length = LoadStringA(TheProcess().instance, static_cast<UINT>(stringId), list.data(),
                                   static_cast<int>(list.size()));
    unsigned added = 0;
    for (int at = 0; at < length;) {
        const char* item = list.data() + at;
        const std::size_t itemLength = strnlen(item, static_cast<std::size_t>(length - at));
        if (itemLength == 0) break;
        SendDlgItemMessageA(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        at += static_cast<int>(itemLength) + 1;
        if (maxCount != 0 && ++added == maxCount) break;
    }
}

}  // namespace tolvin::win32

