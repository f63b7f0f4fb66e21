// Our BDF integrator side by side with SUNDIALS IDA on the benchmark's
// published problems, set up so that the figures compare like for like (the
// header it prints says what is matched and what cannot be). Built only with
// -DQOR_BENCH_IDA=ON (libsundials-dev installed by hand). Run by hand:
//
//   build/bench/compare_ida                 equal-tolerance table, 1e-4 to 1e-8
//   build/bench/compare_ida --sweep         rtol 1e-4 to 1e-10: CSV and summary
//
// The options and the problem names --problem takes: compare_ida --help
// (compare_options.cpp, which also checks every value).
#include <sundials/sundials_config.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compare_options.h"
#include "ida_runs.h"
#include "problems.h"
#include "work_precision.h"

namespace {

using qorbench::DaeProblem;
using qorbench::Figures;
using qorbench::OutputRule;

using Options = qorbench::CompareOptions;

// With --stop-times both integrators stop at each output time; without it, both step past each
// output time and interpolate.
OutputRule Rule(const Options &o) {
  return o.stopTimes ? OutputRule::StopTimes : OutputRule::Interpolate;
}

// The rule's name as it is recorded in both rows of a pair.
const char *RuleName(OutputRule rule) {
  return rule == OutputRule::StopTimes ? "stop_times" : "interpolate";
}

// atol tied to rtol per problem, as the test set's work-precision runs tie
// them: Robertson's y2 lives between 1e-5 and 1e-13, so an absolute
// tolerance equal to rtol would leave it uncontrolled (and IDA unstable).
double AtolPerRtol(const DaeProblem &problem) {
  // This is a prefix test: any name starting with robertson gets the factor 1e-4, so rtol 1e-6
  // gives atol 1e-10. Every other problem gets atol equal to rtol.
  return problem.name.rfind("robertson", 0) == 0 ? 1e-4 : 1.0;
}

// Both runs of one problem at one tolerance with the matched settings.
struct Pair {
  // One result row per integrator; the sweep writes both to the CSV and keeps both for its
  // summary.
  qorbench::SweepRow ours, ida;
};

// Runs ours, then IDA, each o.repeats times, with the same first step, maximum order 5 and output
// rule, so the differences left are those the header lists as not matched.
Pair RunPair(const DaeProblem &problem, const qorbench::References &references, double rtol,
             double atol, const Options &o) {
  Pair pair;
  // Computed once and given to both integrators, so neither chooses its own first step.
  const double h0 = qorbench::CommonInitialStep(problem, rtol, atol);
  pair.ours = {problem.name, "ours", "our_dq", RuleName(Rule(o)), rtol, atol, h0, 5, {}};
  // The row records which difference quotient IDA used: ida_dq under --ida-dq, otherwise ours.
  pair.ida = {problem.name, "ida", o.idaOwnQuotient ? "ida_dq" : "our_dq", RuleName(Rule(o)),
              rtol, atol, h0, 5, {}};
  const qorbench::CoreOptions core{0, h0, 5, Rule(o)};
  // The last field is true unless --ida-dq is given, and RunIdaCore then installs our difference
  // quotient as IDA's Jacobian.
  const qorbench::IdaOptions ida{h0, 5, Rule(o), !o.idaOwnQuotient};
  // The usage text describes the reported CPU time as the minimum of N runs, with N taken from
  // --repeats.
  pair.ours.figures = qorbench::FastestOf(o.repeats, [&] {
    return qorbench::RunCore(problem, rtol, atol, core, references);
  });
  pair.ida.figures = qorbench::FastestOf(o.repeats, [&] {
    return qorbench::RunIdaCore(problem, rtol, atol, ida, references);
  });
  return pair;
}

// The ball: ours through the host exports, IDA with root finding.
Pair RunBallPair(double tolerance, const Options &o) {
  // Both rows record a first step of 0 and use the tolerance as both rtol and atol; the impacts
  // vector is handed to both runs and then discarded.
  Pair pair;
  pair.ours = {"bouncing_ball", "ours", "our_dq", "host_steps", tolerance, tolerance, 0, 5, {}};
  pair.ida = {"bouncing_ball", "ida", "our_dq", "host_steps", tolerance, tolerance, 0, 5, {}};
  std::vector<double> impacts;
  pair.ours.figures = qorbench::FastestOf(
      o.repeats, [&] { return qorbench::RunBouncingBall(tolerance, &impacts); });
  pair.ida.figures =
      qorbench::FastestOf(o.repeats, [&] { return qorbench::RunIdaBall(tolerance, &impacts); });
  return pair;
}

// Returns the quotient to three significant digits, so 120 over 100 gives 1.2. The negated tests
// also catch NaN, so a zero, negative or NaN divisor, or a negative or NaN dividend, prints -.
std::string Ratio(double ours, double theirs) {
  if (!(theirs > 0.0) || !(ours >= 0.0)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", ours / theirs);
  return text;
}

// A failed run shows failed(flag) with the integrator's flag; a completed run shows its mixed scd
// to two decimals.
std::string Digits(const Figures &f) {
  if (!f.completed) return "failed(" + std::to_string(f.flag) + ")";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", f.scdMixed);
  return text;
}

// Prints one line per pair. Steps, residual calls and Jacobians each show ours, IDA's and the
// ratio; failures have no ratio; scd goes through Digits, and CPU seconds end with their ratio.
// The level column comes from our figures only.
void PrintRow(const std::string &name, const std::string &tol, const Figures &o,
              const Figures &i) {
  std::printf("%-15s %-6s %-6s| steps %6ld %6ld %6s | res %7ld %7ld %6s | jac %5ld %5ld %6s "
              "| etf %3ld %3ld | cvf %4ld %4ld | scd %6s %6s | cpu %9.3e %9.3e %6s\n",
              name.c_str(), tol.c_str(), o.level.c_str(), o.steps, i.steps,
              Ratio(o.steps, i.steps).c_str(), o.residualsCounted, i.residualsCounted,
              Ratio(o.residualsCounted, i.residualsCounted).c_str(), o.jacobians, i.jacobians,
              Ratio(o.jacobians, i.jacobians).c_str(), o.errorTestFailures, i.errorTestFailures,
              o.convergenceFailures, i.convergenceFailures, Digits(o).c_str(), Digits(i).c_str(),
              o.cpuSeconds, i.cpuSeconds, Ratio(o.cpuSeconds, i.cpuSeconds).c_str());
}

// With rtol above 0 the label is rtol alone, such as 1e-06. For pure absolute control it is a
// followed by atol, such as a0.001 for rtol 0 and atol 1e-3.
std::string Label(double rtol, double atol) {
  char text[32];
  if (rtol > 0) std::snprintf(text, sizeof text, "%g", rtol);
  else std::snprintf(text, sizeof text, "a%g", atol);
  return text;
}

// The lines on output times and on the iteration matrix change with --stop-times and --ida-dq, so
// the header describes the settings of this run.
void PrintHeader(const Options &o) {
  std::printf("Our BDF integrator against SUNDIALS IDA %s; figures are ours, then IDA's, and\n"
              "the ratio ours / IDA.\n\nMatched:\n",
              SUNDIALS_VERSION);
  if (o.stopTimes)
    std::printf("- output times: both stop at each one (a stop time), never stepping past it;\n");
  else
    std::printf("- output times: both step past each one and interpolate there (IDA in normal\n"
                "  mode without a stop time), as our driver's integrator does;\n");
  std::printf(
      "- first step: the same value given to both (a thousandth of the first output\n"
      "  interval, cut so that h |y'0| is half the weighted tolerance); maximum order 5;\n"
      "  500000 steps per call, a call that reaches the limit is continued;\n"
      "- error weights 1 / (rtol |y| + atol), with the algebraic unknowns left out of the\n"
      "  error test; consistent y0 and y'0 given to both, no initial-condition search;\n"
      "- linear algebra: dense LU on both sides;\n");
  if (o.idaOwnQuotient)
    std::printf("- NOT matched here (--ida-dq): IDA forms its iteration matrix with its\n"
                "  own difference quotient, increment max(sqrt(u) max(|y|, |h y'|),\n"
                "  rtol |y| + atol);\n");
  else
    std::printf("- iteration matrix: IDA is given our difference quotient as its Jacobian\n"
                "  (increment sqrt(u) max(|y|, |h y'|, rtol |y| + atol)); IDA's own increment\n"
                "  has no setting that makes it ours. Where that increment is lost in rounding\n"
                "  (a zero column) ours rebuilds the whole matrix by separate y and y'\n"
                "  perturbations; IDA's Jacobian forms that column again with IDA's increment;\n");
  std::printf(
      "Not matched (built into each integrator):\n"
      "- the error norm: ours divides by the number of differential unknowns, IDA's by all n\n"
      "  (heat_2d: IDA's norm is 0.8 of ours), so equal tolerances give unequal accuracy;\n"
      "  compare at equal scd (the sweep's summary);\n"
      "- one extra residual evaluation per accepted step (our checking evaluation);\n"
      "- the corrector: our convergence weights (tighter than IDA's under mixed control,\n"
      "  looser for small components when a tolerance exceeds 1e-5); after a corrector\n"
      "  failure we take h/10 and return, where IDA retries with h/4;\n"
      "- step-size and order selection and when the iteration matrix is renewed;\n"
      "- the dense LU itself: ours LINPACK-style, IDA's its own dense routines;\n"
      "- bouncing_ball: ours through the host exports (its own first step, a restart at\n"
      "  every host step and impact), IDA with root finding and a restart at each impact.\n"
      "res = every residual call (Jacobian columns included); res_own = calls outside\n"
      "Jacobians as the integrator counts them; scd = significant correct digits, mixed\n"
      "measure with atol / rtol (tied per problem: Robertson 1e-4, the others 1).\n\n");
}

// The rule matters: on heat_2d at rtol 1e-6 stopping at every output time
// costs IDA about 40 % more residual calls.
void PrintStoppingRuleCheck(const Options &o) {
  const auto &problems = qorbench::AllProblems();
  for (const DaeProblem &problem : problems) {
    // Only heat_2d is checked; if no problem has that name, nothing is printed.
    if (problem.name != "heat_2d") continue;
    const qorbench::References refs = qorbench::ReferencesOf(problem);
    // These copies force each rule with one run apiece, so the check costs two pairs whatever
    // --repeats says, and the caller's options are left unchanged.
    Options interp = o, stops = o;
    interp.stopTimes = false;
    stops.stopTimes = true;
    interp.repeats = stops.repeats = 1;
    // The factor for heat_2d is 1, so atol is 1e-6.
    const double atol = 1e-6 * AtolPerRtol(problem);
    const Pair a = RunPair(problem, refs, 1e-6, atol, interp);
    const Pair b = RunPair(problem, refs, 1e-6, atol, stops);
    std::printf("Stopping rule, heat_2d at rtol 1e-6: res, res_own, steps, scd when stepping\n"
                "past output times and interpolating, then when stopping at each; the ratios\n"
                "stop / interpolate of res and res_own:\n");
    // Each line shows the interpolating figures, then the stopping figures, then the stop /
    // interpolate ratios of res and res_own. A ratio above 1 means stopping cost more calls.
    auto line = [](const char *who, const Figures &i, const Figures &s) {
      std::printf("  %-4s %6ld %6ld %4ld %5.2f | %6ld %6ld %4ld %5.2f | %s %s\n", who,
                  i.residualsCounted, i.residualsIntegrator, i.steps, i.scdMixed,
                  s.residualsCounted, s.residualsIntegrator, s.steps, s.scdMixed,
                  Ratio(s.residualsCounted, i.residualsCounted).c_str(),
                  Ratio(s.residualsIntegrator, i.residualsIntegrator).c_str());
    };
    line("IDA", a.ida.figures, b.ida.figures);
    line("ours", a.ours.figures, b.ours.figures);
    // States which of the two rules the rows that follow use.
    std::printf("This run uses: %s.\n\n", o.stopTimes
                                                ? "stop times at every output time"
                                                : "stepping past output times and interpolating");
  }
}

bool Selected(const Options &o, const DaeProblem &problem) {
  // An empty --problem selects every problem.
  return o.problem.empty() || o.problem == problem.name;
}

std::vector<double> Tolerances(const Options &o, std::vector<double> range) {
  // --rtol replaces the whole range with its one value; without it, o.rtol stays 0 and the range
  // is used.
  if (o.rtol > 0.0) return {o.rtol};
  return range;
}

int Sweep(const Options &o) {
  // The file is opened before any run, so an unwritable path exits with 1 without spending time on
  // integrations.
  std::FILE *csv = std::fopen(o.csv.c_str(), "w");
  if (csv == nullptr) {
    std::fprintf(stderr, "compare_ida: cannot write %s\n", o.csv.c_str());
    return 1;
  }
  qorbench::WriteCsvHeader(csv);
  std::vector<qorbench::SweepRow> rows;
  auto record = [&](const Pair &pair) {
    for (const qorbench::SweepRow *row : {&pair.ours, &pair.ida}) {
      qorbench::WriteCsvRow(csv, *row);
      rows.push_back(*row);
    }
    // The file is flushed after every pair, so the rows finished so far are in it even if a later
    // run is interrupted.
    std::fflush(csv);
    PrintRow(pair.ours.problem, Label(pair.ours.rtol, pair.ours.atol), pair.ours.figures,
             pair.ida.figures);
  };
  // Decades from 1e-4 to 1e-10 give seven tolerances per problem and two rows for each.
  const std::vector<double> range = {1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
  for (const DaeProblem &problem : qorbench::AllProblems()) {
    if (!Selected(o, problem)) continue;
    if (problem.eventDriven) {
      // The event-driven ball uses the tolerance as both rtol and atol and needs no references.
      for (double tol : Tolerances(o, range)) record(RunBallPair(tol, o));
      continue;
    }
    const qorbench::References refs = qorbench::ReferencesOf(problem);
    for (double rtol : Tolerances(o, range))
      record(RunPair(problem, refs, rtol, rtol * AtolPerRtol(problem), o));
  }
  std::fclose(csv);
  std::printf("\nRows written to %s.\n\n", o.csv.c_str());
  // The summary is built from every row kept, both ours and IDA's.
  qorbench::PrintSummary(stdout, rows);
  return 0;
}

// Prints rows as it goes and writes no file. A failed run appears as failed(flag) in its row
// instead of stopping the table.
int Table(const Options &o) {
  for (const DaeProblem &problem : qorbench::AllProblems()) {
    if (!Selected(o, problem)) continue;
    if (problem.eventDriven) {
      for (double tol : Tolerances(o, {1e-4, 1e-6, 1e-8})) {
        const Pair pair = RunBallPair(tol, o);
        PrintRow(problem.name, Label(tol, tol), pair.ours.figures, pair.ida.figures);
      }
      continue;
    }
    const qorbench::References refs = qorbench::ReferencesOf(problem);
    struct Setting {
      double rtol, atol;
    };
    std::vector<Setting> settings;
    for (double rtol : Tolerances(o, {1e-4, 1e-6, 1e-8}))
      settings.push_back({rtol, rtol * AtolPerRtol(problem)});
    // The quick checks' pure absolute control as well.
    if (o.rtol == 0.0 && problem.name.rfind("quick_check", 0) == 0)
      settings.insert(settings.begin(), {0.0, 1e-3});
    for (const Setting &s : settings) {
      const Pair pair = RunPair(problem, refs, s.rtol, s.atol, o);
      PrintRow(problem.name, Label(s.rtol, s.atol), pair.ours.figures, pair.ida.figures);
      // Host steps: our driver (a consistent start and an order-1 restart at
      // every output time) against IDA restarted there.
      if (problem.driverLevel && s.rtol > 0) {
        const Figures ours = qorbench::FastestOf(
            o.repeats, [&] { return qorbench::RunDriver(problem, s.rtol, refs); });
        const Figures ida = qorbench::FastestOf(
            o.repeats, [&] { return qorbench::RunIdaDriverLevel(problem, s.rtol, refs); });
        PrintRow(problem.name, Label(s.rtol, s.rtol), ours, ida);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  // These are the problem names that --problem accepts and the usage lists.
  std::vector<std::string> names;
  for (const DaeProblem &problem : qorbench::AllProblems()) names.push_back(problem.name);
  Options o;
  std::string refusal;
  switch (qorbench::ParseCompareOptions(argc, argv, names, &o, &refusal)) {
    case qorbench::ParseOutcome::Help:
      std::fputs(qorbench::CompareUsage(names).c_str(), stdout);
      return 0;
    case qorbench::ParseOutcome::Refused:
      std::fprintf(stderr, "%s\n(compare_ida --help lists the options and the problems)\n",
                   refusal.c_str());
      // A refused command line exits with 2, distinct from the 1 returned for an unwritable CSV
      // file.
      return 2;
    case qorbench::ParseOutcome::Run:
      break;
  }
  PrintHeader(o);
  // The stopping-rule check comes first, and runs only when heat_2d is among the selected
  // problems.
  if (o.problem.empty() || o.problem == "heat_2d") PrintStoppingRuleCheck(o);
  return o.sweep ? Sweep(o) : Table(o);
}
