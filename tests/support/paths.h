// Where tests find the tolvin command and the run's shared disk images:
// the environment (TOLVIN_CLI, TOLVIN_FIXTURES) first, then the paths the
// native build compiled in. Null when neither is known.
#pragma once

#include <cstdlib>
#include <string>

namespace tolvin::test {

inline const char* CliPath() {
    if (const char* env = std::getenv("TOLVIN_CLI")) return env;
#ifdef TOLVIN_DEFAULT_CLI
    return TOLVIN_DEFAULT_CLI;
#else
    return nullptr;
#endif
}

inline const char* FixtureDir() {
    if (const char* env = std::getenv("TOLVIN_FIXTURES")) return env;
#ifdef TOLVIN_DEFAULT_FIXTURES
    return TOLVIN_DEFAULT_FIXTURES;
#else
    return nullptr;
#endif
}

// Path of a fixture image built by tests/fixtures/make-*.sh.
inline std::string FixturePath(const std::string& name) {
    const char* dir = FixtureDir();
    return dir ? std::string(dir) + "/" + name : name;
}

}  // namespace tolvin::test
