/*
 * Writes sweep rows as CSV and prints a summary that compares the "ours" and "ida" runs at equal
 * accuracy. PrintSummary groups rows by problem in order of first appearance and keeps each
 * integrator's completed runs that have a finite mixed scd. It then takes the scd range both
 * integrators cover and picks integer targets inside it, or the midpoint when the range holds no
 * integer. For each work measure it prints 10^(log work of ours − log work of IDA), each
 * interpolated by LogWorkAt on a curve of scd against work.
 */
#include "work_precision.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace qorbench {

namespace {

// NaN (no accuracy: a failed run) is written as an empty field.
void Number(std::FILE *out, double v) {
  // The leading comma is part of each field, so the row needs no separator before it.
  if (std::isfinite(v)) std::fprintf(out, ",%.6g", v);
  else std::fprintf(out, ",");
}

const char *StorageName(int kind) { return kind == 1 ? "sparse" : "dense"; }

}  // namespace

void WriteCsvHeader(std::FILE *out) {
  std::fprintf(out,
               "problem,integrator,level,storage,jacobian,rule,rtol,atol,h0,max_order,status,flag,"
               "steps,res_own,res_total,jacobians,error_test_failures,convergence_failures,"
               "cpu_s,scd,scd_rel\n");
}

void WriteCsvRow(std::FILE *out, const SweepRow &row) {
  const Figures &f = row.figures;
  std::fprintf(out, "%s,%s,%s,%s,%s,%s,%g,%g,%.6g,%d,%s,%d,%ld,%ld,%ld,%ld,%ld,%ld,%.6g",
               row.problem.c_str(), row.integrator.c_str(), f.level.c_str(),
               StorageName(f.storageKind), row.jacobian.c_str(), row.rule.c_str(), row.rtol,
               row.atol, row.initialStep, row.maxOrder, f.completed ? "ok" : "failed", f.flag,
               f.steps, f.residualsIntegrator, f.residualsCounted, f.jacobians,
               f.errorTestFailures, f.convergenceFailures, f.cpuSeconds);
  Number(out, f.scdMixed);
  Number(out, f.scdRelative);
  std::fprintf(out, "\n");
}

// Sorts its own copy by scd and interpolates log10(work) linearly between the first pair that
// brackets scd. With (4, 100) and (6, 10000), scd 5 gives s = 0.5 and log work 3, that is, work
// 1000.
double LogWorkAt(std::vector<WorkPoint> curve, double scd) {
  std::sort(curve.begin(), curve.end(),
            [](const WorkPoint &a, const WorkPoint &b) { return a.scd < b.scd; });
  for (size_t k = 0; k + 1 < curve.size(); ++k) {
    const WorkPoint &a = curve[k], &b = curve[k + 1];
    if (scd < a.scd || scd > b.scd) continue;
    // A log needs positive work; a zero or NaN work gives no value.
    if (!(a.work > 0.0) || !(b.work > 0.0)) return NAN;
    // Two runs with equal scd count as the cheaper one.
    if (b.scd == a.scd) return std::log10(std::min(a.work, b.work));
    const double s = (scd - a.scd) / (b.scd - a.scd);
    return (1.0 - s) * std::log10(a.work) + s * std::log10(b.work);
  }
  // A single point answers only for its own scd; a target outside the curve's range, or an empty
  // curve, gives NaN.
  if (curve.size() == 1 && curve[0].scd == scd && curve[0].work > 0.0)
    return std::log10(curve[0].work);
  return NAN;
}

namespace {

struct Measure {
  const char *name;
  std::function<double(const Figures &)> work;
  // Comparable only between two core runs: through the host exports our run
  // statistics count every residual call as the integrator's own.
  bool coreOnly = false;
};

const std::vector<Measure> &Measures() {
  // The order here sets the order of the summary's columns.
  static const std::vector<Measure> measures = {
      {"res", [](const Figures &f) { return static_cast<double>(f.residualsCounted); }},
      {"res_own", [](const Figures &f) { return static_cast<double>(f.residualsIntegrator); },
       true},
      {"jac", [](const Figures &f) { return static_cast<double>(f.jacobians); }},
      {"steps", [](const Figures &f) { return static_cast<double>(f.steps); }},
      {"cpu", [](const Figures &f) { return f.cpuSeconds; }},
  };
  return measures;
}

// The completed runs of one integrator on one problem.
std::vector<const Figures *> Completed(const std::vector<SweepRow> &rows,
                                       const std::string &problem,
                                       const std::string &integrator) {
  std::vector<const Figures *> runs;
  // Failed runs and runs with a NaN scd are left out, so every curve point has an accuracy.
  for (const SweepRow &row : rows)
    if (row.problem == problem && row.integrator == integrator && row.figures.completed &&
        std::isfinite(row.figures.scdMixed))
      runs.push_back(&row.figures);
  return runs;
}

std::vector<WorkPoint> Curve(const std::vector<const Figures *> &runs, const Measure &m) {
  std::vector<WorkPoint> curve;
  for (const Figures *f : runs) curve.push_back({f->scdMixed, m.work(*f)});
  return curve;
}

std::pair<double, double> Range(const std::vector<const Figures *> &runs) {
  double lo = INFINITY, hi = -INFINITY;
  for (const Figures *f : runs) {
    lo = std::min(lo, f->scdMixed);
    hi = std::max(hi, f->scdMixed);
  }
  return {lo, hi};
}

}  // namespace

void PrintSummary(std::FILE *out, const std::vector<SweepRow> &rows) {
  std::vector<std::string> problems;
  for (const SweepRow &row : rows)
    if (std::find(problems.begin(), problems.end(), row.problem) == problems.end())
      problems.push_back(row.problem);
  std::fprintf(out, "Ratios ours / IDA at equal significant correct digits (scd), interpolated\n"
                    "on the work-precision curves (log work against scd):\n\n");
  std::fprintf(out, "%-16s %6s", "problem", "scd");
  for (const Measure &m : Measures()) std::fprintf(out, " %8s", m.name);
  std::fprintf(out, "\n");
  for (const std::string &problem : problems) {
    const auto ours = Completed(rows, problem, "ours");
    const auto ida = Completed(rows, problem, "ida");
    if (ours.empty() || ida.empty()) {
      std::fprintf(out, "%-16s  no completed run of %s\n", problem.c_str(),
                   ours.empty() ? "ours" : "IDA");
      continue;
    }
    const auto [oursLo, oursHi] = Range(ours);
    const auto [idaLo, idaHi] = Range(ida);
    // The overlap of both ranges: ours 3.2 to 6.1 and IDA 2.5 to 5.9 give 3.2 to 5.9, so the
    // targets are 4 and 5.
    const double lo = std::max(oursLo, idaLo), hi = std::min(oursHi, idaHi);
    if (lo > hi) {
      std::fprintf(out, "%-16s  no common accuracy: ours scd %.3g to %.3g, IDA %.3g to %.3g\n",
                   problem.c_str(), oursLo, oursHi, idaLo, idaHi);
      continue;
    }
    std::vector<double> targets;
    for (double d = std::ceil(lo); d <= hi; d += 1.0) targets.push_back(d);
    if (targets.empty()) targets.push_back(0.5 * (lo + hi));
    // Decided from the first kept run of each integrator only.
    const bool bothCore = ours.front()->level == "core" && ida.front()->level == "core";
    for (double scd : targets) {
      std::fprintf(out, "%-16s %6.3g", problem.c_str(), scd);
      for (const Measure &m : Measures()) {
        if (m.coreOnly && !bothCore) {
          std::fprintf(out, " %8s", "-");
          continue;
        }
        // NaN when either curve cannot answer at this scd; it is then printed as "-".
        const double ratio =
            std::pow(10.0, LogWorkAt(Curve(ours, m), scd) - LogWorkAt(Curve(ida, m), scd));
        if (std::isfinite(ratio)) std::fprintf(out, " %8.3g", ratio);
        else std::fprintf(out, " %8s", "-");
      }
      std::fprintf(out, "\n");
    }
  }
}

}  // namespace qorbench
