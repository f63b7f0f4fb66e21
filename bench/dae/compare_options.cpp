/*
 * Turns compare_ida's arguments into CompareOptions and builds its usage text. ParseCompareOptions
 * walks argv once from the first argument: three switches set flags, and four options take the
 * next argument as a value checked by the helpers below. The first bad argument ends the parse
 * with a one-line reason. --help wins over any later argument, but a refusal found earlier wins
 * over it. The usage text lists the problem names through Wrapped.
 */
#include "compare_options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qorbench {
namespace {

std::string Joined(const std::vector<std::string> &names) {
  std::string text;
  // Puts a separator only between names, so {a, b, c} gives a, b, c.
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The whole text as a finite number above 0 (strtod alone takes "1e-6x" as
// 1e-6 and "abc" as 0).
bool PositiveNumber(const std::string &text, double *value) {
  if (text.empty()) return false;
  char *end = nullptr;
  // strtod sets errno only on error, so errno is cleared first. That lets an overflow or underflow
  // such as 1e999 or 1e-400 be told apart from a stale value.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // Requiring end to reach the terminator rejects trailing text. The negated comparison also
  // rejects NaN, and isfinite rejects inf.
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || !(v > 0.0)) return false;
  *value = v;
  return true;
}

// The whole text as decimal digits giving a count from 1 to INT_MAX.
bool PositiveCount(const std::string &text, int *value) {
  // Only digits pass, so signs, spaces and decimal points are refused before strtoll runs. Then 0
  // fails v < 1, and 3000000000 fails v > INT_MAX where int has 32 bits.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < 1 || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

// The names, comma-separated, wrapped to lines of at most 80 characters that
// start with `indent`.
std::string Wrapped(const std::vector<std::string> &names, const std::string &indent) {
  std::string text, line = indent;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string word = names[k] + (k + 1 < names.size() ? "," : "");
    // Breaks only once the line holds a word, so a name longer than the width gets a line of its
    // own and no empty line comes before it.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
  }
  return text + line + "\n";
}

}  // namespace

ParseOutcome ParseCompareOptions(int argc, const char *const *argv,
                                 const std::vector<std::string> &problems,
                                 CompareOptions *o, std::string *message) {
  // Every refusal is one line, prefixed with the program name.
  const auto refuse = [message](const std::string &why) {
    *message = "compare_ida: " + why;
    return ParseOutcome::Refused;
  };
  // Options may come in any order and may be repeated, with a later value replacing an earlier
  // one. A refusal leaves *o with whatever was read before it.
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--help" || a == "-h") return ParseOutcome::Help;
    if (a == "--sweep") {
      o->sweep = true;
      continue;
    }
    if (a == "--stop-times") {
      o->stopTimes = true;
      continue;
    }
    if (a == "--ida-dq") {
      o->idaOwnQuotient = true;
      continue;
    }
    if (a != "--csv" && a != "--problem" && a != "--rtol" && a != "--repeats")
      return refuse("unknown option " + a);
    // A value option given as the last argument has nothing to read.
    if (k + 1 >= argc) return refuse(a + " needs a value");
    const std::string v = argv[++k];
    if (a == "--csv") {
      // An option in its place is a forgotten file name, not a file to write.
      if (v.empty() || v.rfind("--", 0) == 0)
        return refuse("--csv needs a file name, not '" + v + "'");
      o->csv = v;
    } else if (a == "--problem") {
      bool known = false;
      for (const std::string &name : problems) known = known || name == v;
      if (!known) return refuse("no problem named " + v + "; the problems are " + Joined(problems));
      o->problem = v;
    } else if (a == "--rtol") {
      if (!PositiveNumber(v, &o->rtol))
        return refuse("--rtol " + v + " is not a finite number above 0");
    } else if (!PositiveCount(v, &o->repeats)) {
      return refuse("--repeats " + v + " is not a whole number of at least 1");
    }
  }
  return ParseOutcome::Run;
}

std::string CompareUsage(const std::vector<std::string> &problems) {
  return "usage: compare_ida [--sweep] [--csv FILE] [--problem NAME] [--rtol X]\n"
         "                   [--repeats N] [--stop-times] [--ida-dq]\n"
         "Our BDF integrator against SUNDIALS IDA on published DAE problems; without\n"
         "--sweep, a table at rtol 1e-4, 1e-6 and 1e-8.\n"
         "  --sweep         rtol 1e-4 to 1e-10 by decades: a CSV row per problem,\n"
         "                  integrator and tolerance, then a summary at equal accuracy\n"
         "  --csv FILE      the sweep's CSV file (compare_ida_sweep.csv)\n"
         "  --problem NAME  one problem only, one of:\n" +
         Wrapped(problems, std::string(18, ' ')) +
         "  --rtol X        one tolerance only, a finite number above 0\n"
         "  --repeats N     CPU time is the minimum of N runs, N at least 1 (5)\n"
         "  --stop-times    both integrators stop at every output time instead of\n"
         "                  stepping past it and interpolating\n"
         "  --ida-dq        IDA forms its iteration matrix with its own difference quotient\n"
         "  --help          this text\n";
}

}  // namespace qorbench
