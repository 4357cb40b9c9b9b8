// A Reporter that tells nobody and answers no: fuzzing looks for crashes,
// hangs and sanitizer reports, not for the messages.
#pragma once

#include "app/reporter.h"

namespace tolvin::fuzz {

class QuietReporter final : public Reporter {
public:
    void Error(const std::string&) override {}
    void Warning(const std::string&) override {}
    void Information(const std::string&) override {}
    bool Question(const std::string&) override { return false; }
};

}  // namespace tolvin::fuzz
