#include "config/json_shape.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvin {

namespace {

using Json = nlohmann::json;

// Follows the parser through the document, keeping the path to where it is.
class ShapeCheck {
public:
    Failure failure;

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(Json::number_integer_t) { return Value(); }
    bool number_unsigned(Json::number_unsigned_t) { return Value(); }
    bool number_float(Json::number_float_t, const std::string&) { return Value(); }
    bool string(std::string&) { return Value(); }
    bool binary(Json::binary_t&) { return Value(); }

    bool start_object(std::size_t) { return Open(false); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(std::string& name) {
        Level& level = levels_.back();
        level.key = name;
        if (!level.keys.insert(name).second) {
            failure = Failure(kTextConfigDuplicateKey, Path());
            return false;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        std::string why = error.what();
        if (const std::size_t end = why.find("] "); end != std::string::npos) why.erase(0, end + 2);
        failure = Failure(kTextConfigNotJson, {}, why);
        return false;
    }

private:
    struct Level {
        bool list;
        std::size_t index = 0;       // of the next item of a list
        std::string key;             // the last key of an object
        std::set<std::string> keys;  // every key of the object so far
    };

    // "entries[1].hotkey": where the value that comes next goes.
    std::string Path() const {
        std::string path;
        for (const Level& level : levels_) {
            if (level.list) {
                path.append("[").append(std::to_string(level.index)).append("]");
            } else {
                if (!path.empty()) path.push_back('.');
                path.append(level.key);
            }
        }
        return path;
    }

    bool Value() {
        if (!levels_.empty() && levels_.back().list) ++levels_.back().index;
        return true;
    }

    bool Open(bool list) {
        if (levels_.size() == kMaxJsonDepth) {
            failure = Failure(kTextConfigTooDeep, Path(),
                              "at most " + std::to_string(kMaxJsonDepth) + " objects and lists inside each other");
            return false;
        }
        levels_.push_back(Level{list, 0, {}, {}});
        return true;
    }

    bool Close() {
        levels_.pop_back();
        return Value();
    }

    std::vector<Level> levels_;
};

}  // namespace

Failure CheckJsonShape(std::string_view text) {
    // The parser takes a NUL byte for the end of its input: whatever follows it would pass unseen.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        const std::size_t lineStart = text.rfind('\n', nul == 0 ? 0 : nul - 1);
        const std::size_t column = lineStart == std::string_view::npos || nul == 0 ? nul + 1 : nul - lineStart;
        return Failure(kTextConfigNotJson, {},
                       "a NUL byte at line " + std::to_string(line) + ", column " + std::to_string(column));
    }
    ShapeCheck check;
    Json::sax_parse(text.begin(), text.end(), &check, nlohmann::detail::input_format_t::json, true);
    return check.failure;
}

}  // namespace tolvin
