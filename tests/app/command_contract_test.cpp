// The page's typed list of shell commands against the shell's own tables: every command the
// program registers and every plugin command the permission table grants is in the list, and
// the list names nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/commands.h"
#include "app/context.h"
#include "source_files/messages.h"

using namespace vantrel;

namespace {

std::string contract_text() {
  std::ifstream in(VANTREL_SHELL_CONTRACT);
  EXPECT_TRUE(in) << "cannot read " << VANTREL_SHELL_CONTRACT;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The quoted keys that start a line inside `export interface ShellCommands { … }`.
std::set<std::string> contract_commands(const std::string& text) {
  std::set<std::string> names;
  std::istringstream lines(text);
  std::string line;
  bool inside = false;
  static const std::regex key(R"re(^\s*"([^"]+)"\s*:)re");
  while (std::getline(lines, line)) {
    if (!inside) {
      inside = line == "export interface ShellCommands {";
      continue;
    }
    if (line == "}") break;
    std::smatch m;
    if (std::regex_search(line, m, key)) names.insert(m[1]);
  }
  return names;
}

}  // namespace

TEST(CommandContract, ThePagesCommandListIsTheShellsTable) {
  std::set<std::string> shell;
  for (const auto& name : program_commands().names()) shell.insert(name);
  const ApplicationContext context = build_configuration();
  for (const auto& grant : context.permissions.grants()) shell.insert(grant.command);
  EXPECT_EQ(contract_commands(contract_text()), shell);
}

TEST(CommandContract, TheDropEventHasTheShellsName) {
  std::smatch m;
  const std::string text = contract_text();
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"re(export const SOURCE_DROP_EVENT = "([^"]*)";)re")));
  EXPECT_EQ(m[1], source_messages::kDropEvent);
}
