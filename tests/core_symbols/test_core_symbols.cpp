// A function defined twice in the core archive links silently into a test
// program (the linker takes whichever member it meets first) but breaks the
// model library, which links the whole archive. A stand-in left behind when
// the real function lands is the usual cause; this check names it at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct PipeCloser {
  void operator()(FILE *pipe) const { pclose(pipe); }
};

TEST(CoreSymbols, NoGlobalSymbolIsDefinedTwice) {
  const std::string archive = std::string(QOR_BINARY_DIR) + "/libqorcore.a";
  const std::string command = "nm -A --defined-only --extern-only '" + archive + "' 2>/dev/null";
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  ASSERT_TRUE(pipe) << command;

  // Lines read "archive:member:address type name".
  std::map<std::string, std::string> firstMember;
  std::string duplicates;
  int symbols = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string location, type, name;
    if (!(fields >> location >> type >> name)) continue;
    location = location.substr(0, location.rfind(':'));
    // Weak and common definitions (inline functions, templates) may repeat.
    if (type != "T" && type != "D" && type != "B" && type != "R") continue;
    ++symbols;
    const auto [it, inserted] = firstMember.emplace(name, location);
    if (!inserted) duplicates += name + " in " + it->second + " and " + location + "\n";
  }
  EXPECT_GT(symbols, 0) << "no symbols read from " << archive;
  EXPECT_EQ(duplicates, "");
}

}  // namespace
