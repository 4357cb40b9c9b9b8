// GoogleTest's Notification for the win32 thread model, whose standard
// library has no std::mutex or std::condition_variable: a manual-reset event.
// Force-included ahead of GoogleTest in the Windows tree's tests (see
// tests/CMakeLists.txt); GoogleTest's own mutexes use Win32 there already.
#pragma once

#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal
