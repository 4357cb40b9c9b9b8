// The texts the configurator shows, by string-table id, in English and
// Simplified Chinese. One table of rows {id, English, Chinese} feeds both
// front ends: the Windows program's string tables are generated from it and
// the command line and the tests read it directly (UTF-8).
//
// Ids 1000 to 1018 are the classic string table: three lists (items ended by
// NUL) and the message texts. Ids from 1100 on are the messages the core
// reports beyond those, so that no user ever reads a sentence outside the
// table of their language. The rows are in app/text_rows.def.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tolvin {

enum TextId : int {
    kTextNone = 0,
#define TOLVIN_TEXT(id, name, english, chinese) name = id,
#include "app/text_rows.def"
#undef TOLVIN_TEXT
};
inline constexpr int kFirstMessageText = 1003;
inline constexpr int kLastMessageText = 1018;

enum class Language { English, SimplifiedChinese };

struct TextRow {
    int id;
    std::string_view english;   // lists hold their items separated by NUL
    std::string_view chinese;
};

// Every row of the table, in id order.
std::span<const TextRow> TextRows();

// The text of an id in a language; an empty string for unknown ids.
const std::string& MessageText(int id, Language language = Language::English);

// The items of a list text (ids 1000 to 1002).
std::vector<std::string> TextList(int id, Language language = Language::English);

// Fills a text's placeholders in order: %d takes a number, %s a string.
using TextArg = std::variant<long long, std::string>;
std::string FormatText(const std::string& format, std::initializer_list<TextArg> args);
inline std::string FormatText(const std::string& format, long long a) { return FormatText(format, {TextArg{a}}); }
inline std::string FormatText(const std::string& format, long long a, long long b) {
    return FormatText(format, {TextArg{a}, TextArg{b}});
}

// What the core hands back instead of reporting it itself: a text id of the
// table and the detail that fills its placeholder (a number, a path, a
// system's error text), so that the front end shows it in the user's language.
struct Failure {
    TextId text = kTextNone;
    std::string detail;
    std::string systemText;   // the system's own words for the error, when it gave any
    std::string secondDetail; // fills a second placeholder of the text, when it has one
    std::shared_ptr<const Failure> secondPart;   // or a text of the table fills it, in the same language
    std::shared_ptr<const Failure> cause;   // the failure beneath this one, told after its text

    Failure() = default;
    Failure(TextId id, std::string what = {}, std::string system = {})
        : text(id), detail(std::move(what)), systemText(std::move(system)) {}
    Failure(TextId id, std::string what, std::string second, std::string system)
        : text(id), detail(std::move(what)), systemText(std::move(system)), secondDetail(std::move(second)) {}

    bool failed() const { return text != kTextNone; }
};

// The failure with the one beneath it as its cause.
inline Failure CausedBy(Failure failure, Failure cause) {
    failure.cause = std::make_shared<const Failure>(std::move(cause));
    return failure;
}

// The failure with a text of the table (a name, say) in its second placeholder.
inline Failure WithSecondPart(Failure failure, Failure part) {
    failure.secondPart = std::make_shared<const Failure>(std::move(part));
    return failure;
}

// The failure's text in a language, with the detail filled in (or appended
// after a space when the text has no placeholder for it) and the second
// detail (or the second part's text) in a second placeholder, then the
// cause's text and the system's text, each after the separator.
std::string FailureText(const Failure& failure, Language language = Language::English,
                        const std::string& separator = " ");

}  // namespace tolvin
