#include <algorithm>
#include <cstdio>

#include "cli/command.h"
#include "cli/terminal_text.h"

namespace tolvin::cli {

namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

bool IsSectorSize(const std::string& value) {
    if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long size = std::stoul(value);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

bool IsCodepage(const std::string& value) {
    return !value.empty() && value.size() <= 5 && value.find_first_not_of("0123456789") == std::string::npos;
}

const OptionSpec* FindOption(const Command& command, std::string_view word) {
    for (const OptionSpec& option : command.options)
        if (word == option.name || (option.shortName && word == option.shortName)) return &option;
    return nullptr;
}

std::string OptionUsage(const OptionSpec& option) {
    std::string text = option.name;
    if (option.valueName) text += std::string(" ") + option.valueName;
    return text;
}

std::optional<CommandLine> UsageError(const Command& command, const std::string& problem, int& exitCode) {
    PrintError(problem);
    std::fprintf(stderr, "usage: %s\n(tolvin %s --help tells more)\n", UsageLine(command).c_str(), command.name);
    exitCode = kExitUsage;
    return std::nullopt;
}

}  // namespace

constinit const OptionSpec kSectorSizeOption{
    "--sector-size", "N",
    "bytes per sector of an image file (default 512); give 4096 for an image of a 4Kn disk. "
    "Block devices report their own.",
    nullptr, &IsSectorSize, "a power of two from 512 to 65536"};
constinit const OptionSpec kYesOption{"--yes", nullptr, "answer yes to the question before writing to the disk"};
constinit const OptionSpec kCodepageOption{
    "--codepage", "N",
    "the DOS or Windows code page that FAT volume labels are written in (850, 936, ...); "
    "without it, labels are shown as their bytes are",
    nullptr, &IsCodepage, "a code page number such as 437, 850 or 936"};

CommandRegistration::CommandRegistration(Command command) { Registry().push_back(std::move(command)); }

const std::vector<Command>& Commands() { return Registry(); }

std::vector<const Command*> SortedCommands() {
    std::vector<const Command*> commands;
    for (const Command& c : Commands()) commands.push_back(&c);
    std::sort(commands.begin(), commands.end(),
              [](const Command* a, const Command* b) { return std::string_view(a->name) < b->name; });
    return commands;
}

const Command* FindCommand(std::string_view name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

bool CommandLine::Has(std::string_view option) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == option; });
}

std::optional<std::string> CommandLine::Value(std::string_view option) const {
    // The last one counts when an option is given twice.
    for (auto it = given_.rbegin(); it != given_.rend(); ++it)
        if (it->first == option) return it->second;
    return std::nullopt;
}

std::vector<std::string> CommandLine::Values(std::string_view option) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : given_)
        if (name == option) values.push_back(value);
    return values;
}

std::uint32_t CommandLine::SectorSize() const {
    const auto value = Value(kSectorSizeOption.name);
    return value ? static_cast<std::uint32_t>(std::stoul(*value)) : 0;
}

void CommandLine::Set(std::string option, std::string value) { given_.emplace_back(std::move(option), std::move(value)); }

std::string UsageLine(const Command& command) {
    std::string line = std::string("tolvin ") + command.name;
    for (std::size_t i = 0; i < command.options.size(); ++i) {
        const OptionSpec& option = command.options[i];
        const OptionSpec* other = i + 1 < command.options.size() ? &command.options[i + 1] : nullptr;
        if (other && option.excludes && std::string_view(option.excludes) == other->name) {
            line += " [" + OptionUsage(option) + " | " + OptionUsage(*other) + "]";   // one or the other
            ++i;
        } else {
            line += " [" + OptionUsage(option) + "]";
        }
    }
    if (*command.operands)
        line += command.minOperands == 0 ? std::string(" [") + command.operands + "]" : std::string(" ") + command.operands;
    return line;
}

std::string CommandList() {
    std::string text = "usage: tolvin COMMAND [OPTIONS] [ARGS]   (tolvin COMMAND --help tells more)\n\ncommands:\n";
    for (const Command* c : SortedCommands()) text += "  " + UsageLine(*c) + "\n      " + c->summary + "\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    std::string text = "usage: " + UsageLine(command) + "\n\n" + command.summary + "\n\noptions:\n";
    const auto label = [](const OptionSpec& option) {
        return (option.shortName ? std::string(option.shortName) + ", " : std::string()) + OptionUsage(option);
    };
    std::size_t width = 10;
    for (const OptionSpec& option : command.options) width = std::max(width, label(option).size());
    // Help texts wrapped at 80 columns, continued under their start.
    const auto row = [&](const std::string& name, const std::string& help) {
        const std::size_t indent = width + 4;
        std::string line = "  " + name + std::string(width + 2 - name.size(), ' ');
        std::size_t at = 0;
        while (at < help.size()) {
            std::size_t end = help.find(' ', at);
            if (end == std::string::npos) end = help.size();
            const std::string word = help.substr(at, end - at);
            if (line.size() > indent && line.size() + 1 + word.size() > 80) {
                text += line + "\n";
                line = std::string(indent, ' ');
            } else if (line.size() > indent) {
                line += ' ';
            }
            line += word;
            at = end + 1;
        }
        text += line + "\n";
    };
    for (const OptionSpec& option : command.options) row(label(option), option.help);
    row("-h, --help", "show this help");
    return text;
}

std::optional<CommandLine> ParseCommandLine(const Command& command, const std::vector<std::string>& words,
                                            int& exitCode) {
    CommandLine line;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            line.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnd = true;
            continue;
        }
        if (word == "--help" || word == "-h") {
            std::fputs(CommandHelp(command).c_str(), stdout);
            exitCode = kExitOk;
            return std::nullopt;
        }
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const OptionSpec* option = FindOption(command, name);
        if (!option) return UsageError(command, "unknown option '" + word + "'", exitCode);
        if (!option->valueName) {
            if (equals != std::string::npos) return UsageError(command, name + " takes no value", exitCode);
            line.Set(option->name, "");
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            return UsageError(command, name + " needs a value (" + option->valueName + ")", exitCode);
        }
        if (option->accepts && !option->accepts(value))
            return UsageError(command, std::string(option->name) + " must be " + option->allowed + ", not '" + value + "'",
                              exitCode);
        line.Set(option->name, value);
    }
    for (const OptionSpec& option : command.options)
        if (option.excludes && line.Has(option.name) && line.Has(option.excludes))
            return UsageError(command, std::string("give either ") + option.name + " or " + option.excludes, exitCode);
    if (line.operands.size() < command.minOperands || line.operands.size() > command.maxOperands) {
        const char* problem = line.operands.size() < command.minOperands ? "too few operands" : "too many operands";
        return UsageError(command, problem, exitCode);
    }
    return line;
}

void PrintError(const std::string& text) { std::fprintf(stderr, "tolvin: %s\n", TerminalSafe(text).c_str()); }

void PrintLine(const std::string& text) {
    const std::string safe = TerminalSafe(text);
    std::fwrite(safe.data(), 1, safe.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace tolvin::cli
