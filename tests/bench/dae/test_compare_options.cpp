// compare_ida's command line: what each option takes, what it refuses with a
// message, and that the usage names every problem --problem accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare_options.h"

namespace {

using qorbench::CompareOptions;
using qorbench::ParseOutcome;

// The problem names given both to the parser and to the usage text; the expected refusal and usage
// texts below list them in this order.
const std::vector<std::string> kProblems = {"quick_check_1", "robertson_4e10", "heat_2d"};

struct Parsed {
  ParseOutcome outcome;
  CompareOptions options;
  std::string message;
};

Parsed Parse(std::vector<std::string> args) {
  // The program name goes in as argv[0], so the listed arguments start at index 1, as on a real
  // command line.
  args.insert(args.begin(), "compare_ida");
  std::vector<const char *> argv;
  // The pointers point into args, which lives until the parse returns, so argv stays valid for the
  // whole call.
  for (const std::string &a : args) argv.push_back(a.c_str());
  Parsed p;
  p.outcome = qorbench::ParseCompareOptions(int(argv.size()), argv.data(), kProblems, &p.options,
                                            &p.message);
  return p;
}

TEST(CompareOptions, TakesEveryOptionWithItsValue) {
  const Parsed p = Parse({"--sweep", "--csv", "out.csv", "--problem", "heat_2d", "--rtol", "1e-7",
                          "--repeats", "3", "--stop-times", "--ida-dq"});
  // ASSERT stops the test on a wrong outcome and prints the parser's message, because the option
  // checks that follow would be meaningless after a refusal.
  ASSERT_EQ(p.outcome, ParseOutcome::Run) << p.message;
  EXPECT_TRUE(p.options.sweep);
  EXPECT_TRUE(p.options.stopTimes);
  EXPECT_TRUE(p.options.idaOwnQuotient);
  EXPECT_EQ(p.options.csv, "out.csv");
  EXPECT_EQ(p.options.problem, "heat_2d");
  EXPECT_EQ(p.options.rtol, 1e-7);
  EXPECT_EQ(p.options.repeats, 3);
}

TEST(CompareOptions, HelpAnywhereAsksForTheUsage) {
  EXPECT_EQ(Parse({"--help"}).outcome, ParseOutcome::Help);
  // -h after another option still gives Help, so the help flag is honoured in any position, not
  // only first.
  EXPECT_EQ(Parse({"--sweep", "-h"}).outcome, ParseOutcome::Help);
}

// Each refused command line, with a text its one-line message must hold.
TEST(CompareOptions, RefusesMalformedValuesWithAMessage) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--problem", "heat"}, "no problem named heat; the problems are quick_check_1, "
                              "robertson_4e10, heat_2d"},
      {{"--problem"}, "--problem needs a value"},
      {{"--rtol", "abc"}, "--rtol abc is not a finite number above 0"},
      {{"--rtol", "0"}, "--rtol 0 is not"},
      {{"--rtol", "-1e-6"}, "--rtol -1e-6 is not"},
      {{"--rtol", "1e-6x"}, "--rtol 1e-6x is not"},
      {{"--rtol", "inf"}, "--rtol inf is not"},
      {{"--rtol", "nan"}, "--rtol nan is not"},
      {{"--rtol", "1e999"}, "--rtol 1e999 is not"},
      {{"--rtol", ""}, "--rtol  is not"},
      {{"--repeats", "0"}, "--repeats 0 is not a whole number of at least 1"},
      {{"--repeats", "-3"}, "--repeats -3 is not"},
      {{"--repeats", "2.5"}, "--repeats 2.5 is not"},
      {{"--repeats", "x"}, "--repeats x is not"},
      {{"--repeats", "99999999999"}, "--repeats 99999999999 is not"},
      {{"--repeats"}, "--repeats needs a value"},
      {{"--csv", ""}, "--csv needs a file name, not ''"},
      {{"--csv", "--sweep"}, "--csv needs a file name, not '--sweep'"},
      {{"--csv"}, "--csv needs a value"},
      {{"--tol", "1e-6"}, "unknown option --tol"},
  };
  for (const auto &c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.outcome, ParseOutcome::Refused) << c.says;
    // rfind starting at position 0 can only match at the start, so every refusal message must
    // begin with the program-name prefix.
    EXPECT_EQ(p.message.rfind("compare_ida: ", 0), 0u) << p.message;
    // Each case checks only that its text appears somewhere in the message, which is why the
    // shorter "is not" texts leave the rest of the wording free.
    EXPECT_NE(p.message.find(c.says), std::string::npos) << p.message;
  }
}

TEST(CompareOptions, UsageNamesEveryProblemAndOption) {
  const std::string usage = qorbench::CompareUsage(kProblems);
  // The problem list must sit on its own indented line right after "one of:", joined by commas in
  // kProblems order.
  EXPECT_NE(usage.find("one of:\n                  quick_check_1, robertson_4e10, heat_2d\n"),
            std::string::npos)
      << usage;
  // Each option must appear together with its value placeholder where it takes one.
  for (const char *option : {"--sweep", "--csv FILE", "--problem NAME", "--rtol X",
                             "--repeats N", "--stop-times", "--ida-dq", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
