// A Reporter that keeps what it was told, for tests, and answers the
// question as the test says.
#pragma once

#include <string>
#include <vector>

#include "app/reporter.h"

namespace tolvin::test {

class RecordingReporter final : public Reporter {
public:
    explicit RecordingReporter(bool answer = true) : answer_(answer) {}

    void Error(const std::string& text) override { errors.push_back(text); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void Information(const std::string& text) override { information.push_back(text); }
    bool Question(const std::string& text) override {
        questions.push_back(text);
        return answer_;
    }

    std::vector<std::string> errors, warnings, information, questions;

private:
    bool answer_;
};

}  // namespace tolvin::test
