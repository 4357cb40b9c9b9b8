// A modal dialog from a resource template. The dialog procedure only
// dispatches: it turns messages into the small virtual handlers below, and a
// derived dialog overrides the ones it needs.
#pragma once

#include <windows.h>

namespace tolvin::win32 {

class Dialog {
public:
    virtual ~Dialog() = default;

    // DialogBoxParamA with this dialog; returns the EndDialog result (-1 when
    // the dialog could not be made).
    INT_PTR Run(HINSTANCE instance, int templateId, HWND owner);

    HWND window() const { return window_; }
    HWND Item(int id) const { return GetDlgItem(window_, id); }

protected:
    // Each returns true when it handled the message.
    virtual bool OnInit() { return true; }
    virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
    virtual bool OnClose(WPARAM /*wParam*/) { return false; }
    // The rest; *result is what the dialog procedure returns when handled.
    virtual bool OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR& /*result*/) {
        return false;
    }

    void End(INT_PTR result) { EndDialog(window_, result); }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace tolvin::win32
