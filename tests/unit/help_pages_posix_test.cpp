// The manual page and the bash completion script, checked against the
// commands' option tables: rendered by man, and run by bash as it completes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/command.h"
#include "cli/help_pages.h"
#include "tests/support/command_output.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tolvin_version.h"

namespace tolvin {
namespace {

using test::CommandOutput;

// The text with every run of blanks and line ends made one space.
std::string Words(const std::string& text) {
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string OptionLabel(const cli::OptionSpec& option) {
    std::string label = option.shortName ? std::string(option.shortName) + ", " : "";
    label += option.name;
    if (option.valueName) label += std::string(" ") + option.valueName;
    return label;
}

TEST(ManPage, ShowsEveryCommandAndOptionOfTheTablesWithoutWarnings) {
    test::TempFile page("tolvin-8");
    {
        std::ofstream(page.path()) << cli::ManPage();
    }
    // One line per paragraph, plain ASCII; man's and groff's warnings go to the output too.
    const std::string rendered = CommandOutput("MANWIDTH=1000 LC_ALL=C man --warnings -l " + test::Quote(page.path()) +
                                        " 2>&1 | col -b");
    EXPECT_EQ(rendered.find("warning"), std::string::npos) << rendered;
    const auto commands = cli::SortedCommands();
    ASSERT_FALSE(commands.empty());
    std::size_t at = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const cli::Command& command = *commands[i];
        SCOPED_TRACE(command.name);
        at = rendered.find(cli::UsageLine(command) + "\n", at);
        ASSERT_NE(at, std::string::npos) << rendered;
        const std::size_t end =
            i + 1 < commands.size() ? rendered.find(cli::UsageLine(*commands[i + 1]) + "\n", at) : rendered.size();
        // A short option stands on the line of its help, a long one above it: compare the words.
        const std::string section = Words(rendered.substr(at, end - at));
        EXPECT_NE(section.find(Words(command.summary) + "."), std::string::npos) << section;
        for (const cli::OptionSpec& option : command.options)
            EXPECT_NE(section.find(" " + OptionLabel(option) + " " + Words(option.help)), std::string::npos)
                << option.name << "\n" << section;
    }
    const std::size_t exits = rendered.find("EXIT STATUS\n");
    ASSERT_NE(exits, std::string::npos) << rendered;
    for (int code : {cli::kExitOk, cli::kExitFailure, cli::kExitUsage})
        EXPECT_NE(rendered.find("\n       " + std::to_string(code) + "      ", exits), std::string::npos) << rendered;
    EXPECT_NE(rendered.find("tolvin " TOLVIN_VERSION_TEXT), std::string::npos);   // in the footer
}

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(script.path()) << cli::BashCompletion();
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "menu.json") << "{}";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // What bash offers for the last of the words, in the folder with menu.json.
    std::set<std::string> Offered(const std::vector<std::string>& words) {
        std::string array;
        for (const std::string& word : words) array += " " + test::Quote(word);
        const std::string program = "source " + test::Quote(script.path()) + "; COMP_WORDS=(" + array +
                                    "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                                    "; _tolvin; printf '%s\\n' \"${COMPREPLY[@]}\"";
        std::istringstream lines(CommandOutput("cd " + test::Quote(folder.string()) + " && bash -c " + test::Quote(program)));
        std::set<std::string> offered;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) offered.insert(line);
        return offered;
    }

    test::TempFile script{"tolvin-completion"};
    std::filesystem::path folder = std::filesystem::path(script.path() + ".d");
};

TEST_F(Completion, OffersTheCommandsAndEachCommandsOptions) {
    std::set<std::string> names = {"--help", "--version"};
    for (const cli::Command& command : cli::Commands()) names.insert(command.name);
    EXPECT_EQ(Offered({"tolvin", ""}), names);
    EXPECT_EQ(Offered({"tolvin", "ver"}), std::set<std::string>{"version"});

    for (const cli::Command& command : cli::Commands()) {
        SCOPED_TRACE(command.name);
        std::set<std::string> options = {"-h", "--help"};
        for (const cli::OptionSpec& option : command.options) {
            options.insert(option.name);
            if (option.shortName) options.insert(option.shortName);
        }
        EXPECT_EQ(Offered({"tolvin", command.name, "disk.img", "-"}), options);
    }
}

TEST_F(Completion, OffersFilesForOperandsAndFileValuesNothingForNumbers) {
    const struct {
        std::vector<std::string> words;
        std::set<std::string> offered;
    } cases[] = {
        {{"tolvin", "install", "--config", "me"}, {"menu.json"}},
        {{"tolvin", "install", "--sector-size", ""}, {}},
        {{"tolvin", "show", "m"}, {"menu.json"}},
        {{"tolvin", "help", "in"}, {"info", "install"}},
        {{"tolvin", "no-such-command", ""}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Offered(c.words), c.offered) << c.words[2];
}

}  // namespace
}  // namespace tolvin
