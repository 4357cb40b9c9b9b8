// The core's reports as message boxes: errors and warnings with the system's
// default caption and their icon, owned by the active window; success with
// the caption "^_^" and the one question with "*_*" (OK/Cancel, Cancel the
// default), both owned by the main window.
#pragma once

#include "app/reporter.h"

namespace tolvin::win32 {

class MessageBoxReporter final : public Reporter {
public:
    void Error(const std::string& text) override;
    void Warning(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Question(const std::string& text) override;
};

}  // namespace tolvin::win32
