// A Reporter that tells nobody and answers no: fuzzing looks for crashes,
// hangs and sanitizer reports, not for the messages.
#pragma once

#include "app/reporter.h"

namespace tolvin::fuzz {

using tolvin::QuietReporter;

}  // namespace tolvin::fuzz
