#include "cli/help_pages.h"

#include "cli/command.h"
#include "tolvin_version.h"

namespace tolvin::cli {

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped, and a
// line that would start with a control character guarded.
std::string Roff(const std::string& text) {
    std::string out = !text.empty() && (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// An option as the usage shows it: bold name, italic value.
std::string RoffOption(const OptionSpec& option) {
    std::string text;
    if (option.shortName) text += "\\fB" + Roff(option.shortName) + "\\fR, ";
    text += "\\fB" + Roff(option.name) + "\\fR";
    if (option.valueName) text += " \\fI" + Roff(option.valueName) + "\\fR";
    return text;
}

// A usage line with the command in bold and the rest in roman.
std::string RoffUsage(const Command& command) {
    const std::string usage = UsageLine(command);
    const std::string head = std::string("tolvin ") + command.name;
    return "\\fB" + Roff(head) + "\\fR" + Roff(usage.substr(head.size()));
}

std::string Description() {
    return "configures the TOLVIN boot manager: it lists disks and partitions, installs a boot menu of up to 8 entries "
           "into sector 0 and a run of auxiliary sectors of a disk or a disk image, shows, exports and previews an "
           "installed menu, saves it as a file that another boot loader can chain-load, puts back the sectors an "
           "installation overwrote and writes the conventional MBR program. A DISK is a disk image file or a block "
           "device; writing to a block device asks first unless " + Roff(kYesOption.name) + " is given.";
}

}  // namespace

std::string ManPage() {
    std::string page = ".TH TOLVIN 8 \"\" \"tolvin " TOLVIN_VERSION_TEXT "\" \"System Administration\"\n";
    page += ".SH NAME\ntolvin \\- configure the TOLVIN boot manager on a disk or a disk image\n";
    page += ".SH SYNOPSIS\n.B tolvin\n.I COMMAND\n.RI [ OPTIONS ]\n.RI [ ARGS ]\n";
    page += ".SH DESCRIPTION\n.B tolvin\n";
    page += Description() + "\n";
    page += ".SH COMMANDS\n";
    for (const Command* command : SortedCommands()) {
        page += ".TP\n" + RoffUsage(*command) + "\n" + Roff(command->summary) + ".\n";
        if (command->options.empty()) continue;
        page += ".RS\n";
        for (const OptionSpec& option : command->options) page += ".TP\n" + RoffOption(option) + "\n" + Roff(option.help) + "\n";
        page += ".RE\n";
    }
    page += ".PP\nEvery command takes\n.BR \\-h \" and \" \\-\\-help ,\nwhich show its options;\n"
            ".B tolvin \\-\\-version\nis\n.BR \"tolvin version\" .\n";
    page += ".SH EXIT STATUS\n";
    const struct {
        int code;
        const char* meaning;
    } exits[] = {{kExitOk, "success"},
                 {kExitFailure, "the operation failed (bad input, a disk or file error)"},
                 {kExitUsage, "the command line was wrong"}};
    for (const auto& e : exits) page += ".TP\n.B " + std::to_string(e.code) + "\n" + Roff(e.meaning) + "\n";
    return page;
}

std::string BashCompletion() {
    std::string names;
    std::string cases;
    for (const Command* command : SortedCommands()) {
        if (!names.empty()) names += ' ';
        names += command->name;
        std::string options = "-h --help", fileValues, otherValues;
        for (const OptionSpec& option : command->options) {
            for (const char* spelling : {option.shortName, option.name}) {
                if (!spelling) continue;
                options += std::string(" ") + spelling;
                if (!option.valueName) continue;
                (std::string(option.valueName).find("FILE") != std::string::npos ? fileValues : otherValues) +=
                    std::string(" ") + spelling;
            }
        }
        cases += std::string("        ") + command->name + ") options='" + options + "' files='" + fileValues +
                 "' values='" + otherValues + "'" + (command->name == std::string("help") ? " operands=commands" : "") +
                 " ;;\n";
    }
    return "# bash completion for tolvin(8), made by the program from its option tables.\n"
           "_tolvin() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\n"
           "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    local commands='" + names + "'\n"
           "    if ((COMP_CWORD == 1)); then\n"
           "        COMPREPLY=($(compgen -W \"$commands --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local options= files= values= operands=files\n"
           "    case ${COMP_WORDS[1]} in\n" + cases +
           "        *) return ;;\n"
           "    esac\n"
           "    # The value of an option: a file name, or nothing to offer (a number).\n"
           "    if [[ \" $files \" == *\" $prev \"* ]]; then\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    [[ \" $values \" == *\" $prev \"* ]] && { COMPREPLY=(); return; }\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    elif [[ $operands == commands ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
           "    else\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _tolvin tolvin\n";
}

}  // namespace tolvin::cli
