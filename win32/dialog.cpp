#include "win32/dialog.h"

namespace tolvin::win32 {

INT_PTR Dialog::Run(HINSTANCE instance, int templateId, HWND owner) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, &Dialog::Procedure,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<Dialog*>(lParam);
        dialog->window_ = window;
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return dialog->OnInit() ? TRUE : FALSE;
    }
    dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!dialog) return FALSE;
    switch (message) {
    case WM_COMMAND:
        return dialog->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_CLOSE:
        return dialog->OnClose(wParam) ? TRUE : FALSE;
    default: {
        INT_PTR result = FALSE;
        if (!dialog->OnMessage(message, wParam, lParam, result)) return FALSE;
        // Messages that answer with a value rather than TRUE (WM_CTLCOLOR*) return it directly.
        return result;
    }
    }
}

}  // namespace tolvin::win32
