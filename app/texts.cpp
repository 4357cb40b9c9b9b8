#include "app/texts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tolvin {

namespace {

// sizeof keeps the NULs inside a list text, which a plain string_view of a
// character pointer would end at.
constexpr TextRow kRows[] = {
#define TOLVIN_TEXT(id, name, english, chinese) \
    {id, std::string_view(english, sizeof(english) - 1), std::string_view(chinese, sizeof(chinese) - 1)},
#include "app/text_rows.def"
#undef TOLVIN_TEXT
};

const TextRow* FindRow(int id) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [id](const TextRow& row) { return row.id == id; });
    return it == std::end(kRows) ? nullptr : it;
}

std::string_view Pick(const TextRow& row, Language language) {
    return language == Language::SimplifiedChinese ? row.chinese : row.english;
}

std::string ArgText(const TextArg& arg) {
    if (const auto* number = std::get_if<long long>(&arg)) return std::to_string(*number);
    return std::get<std::string>(arg);
}

}  // namespace

std::span<const TextRow> TextRows() { return kRows; }

const std::string& MessageText(int id, Language language) {
    // Built once per text on first use; the rows themselves never change.
    static std::map<std::pair<int, Language>, std::string> cache;
    static const std::string kNone;
    const TextRow* row = FindRow(id);
    if (!row) return kNone;
    auto [it, added] = cache.try_emplace({id, language});
    if (added) it->second = std::string(Pick(*row, language));
    return it->second;
}

std::vector<std::string> TextList(int id, Language language) {
    std::vector<std::string> items;
    const TextRow* row = FindRow(id);
    if (!row) return items;
    std::string_view rest = Pick(*row, language);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        items.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return items;
}

std::string FormatText(const std::string& format, std::initializer_list<TextArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool placeholder = format[i] == '%' && i + 1 < format.size() &&
                                 (format[i + 1] == 'd' || format[i + 1] == 's') && next != args.end();
        if (placeholder) {
            out += ArgText(*next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FailureText(const Failure& failure, Language language, const std::string& separator) {
    const std::string& format = MessageText(failure.text, language);
    std::string text;
    if (format.find("%d") != std::string::npos || format.find("%s") != std::string::npos) {
        // A %d placeholder takes the detail as written: it is a number already.
        const std::string second =
            failure.secondPart ? FailureText(*failure.secondPart, language, separator) : failure.secondDetail;
        text = FormatText(format, {TextArg{failure.detail}, TextArg{second}});
    } else {
        text = failure.detail.empty() ? format : format + " " + failure.detail;
    }
    if (failure.cause) text += separator + FailureText(*failure.cause, language, separator);
    if (!failure.systemText.empty()) text += separator + failure.systemText;
    return text;
}

}  // namespace tolvin
