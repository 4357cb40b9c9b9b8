// Where the core reports what happened: error, warning and information boxes
// and the one yes/no question. The Windows program shows message boxes, the
// command line writes to stderr and asks on the terminal, tests record.
#pragma once

#include <string>

namespace tolvin {

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void Error(const std::string& text) = 0;
    virtual void Warning(const std::string& text) = 0;
    virtual void Information(const std::string& text) = 0;
    // Returns true when the user answers yes.
    virtual bool Question(const std::string& text) = 0;
};

// Tells nobody and answers no: for work whose failures are not the user's
// business (an offer that is simply left out when it cannot be made).
class QuietReporter final : public Reporter {
public:
    void Error(const std::string&) override {}
    void Warning(const std::string&) override {}
    void Information(const std::string&) override {}
    bool Question(const std::string&) override { return false; }
};

}  // namespace tolvin
