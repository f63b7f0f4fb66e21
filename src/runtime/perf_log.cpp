/*
 * Writes two per-run text files from the record's step-limit counts: an XML-framed performance log
 * and an error-count file. PerfAnalyzer_Init opens the log, writes its header and registers an
 * end-of-run close. PerfAnalyzer_SaveStateCount then appends "SC" lines, and PerfAnalyzer_Close
 * writes the footer. WriteErrorCount opens its file on its first call and appends a row each time.
 * Both writers log a count only when it differs from loggedStepLimitCount and then copy it there,
 * so the two files share that baseline.
 */
#include "runtime/perf_log.h"

#include <cstdio>

#include "runtime/at_end.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/settings/file_names.h"
#include "runtime/messages.h"
#include "runtime/global_system.h"

namespace {

constexpr const char *kHeaderStart[] = {
    "<qorperf>\n",
};
constexpr const char *kEventDescStart[] = {
    "      <events_desc separator=\";\">\n",
    "         <event_desc id=\"SC\">\n",
    "            <property index=\"1\" key=\"time\" type=\"double\"/>\n",
    "            <property index=\"2\" key=\"var_id_counts\" type=\"string\"/>\n",
    "         </event_desc>\n",
};
// Declared only when automatic linear analysis will write its "LA;" lines.
constexpr const char *kAnalysisEventDesc[] = {
    "         <event_desc id=\"LA\">\n",
    "            <property index=\"1\" key=\"time\" type=\"double\"/>\n",
    "            <property index=\"2\" key=\"instantaneous_freq\" type=\"double\"/>\n",
    "            <property index=\"3\" key=\"maximum_freq\" type=\"double\"/>\n",
    "            <property index=\"4\" key=\"instantaneous_damping\" type=\"double\"/>\n",
    "         </event_desc>\n",
};
constexpr const char *kHeaderEnd[] = {
    "      </events_desc>\n",
    "   </header>\n",
};

template <size_t N>
void WriteLines(FILE *file, const char *const (&lines)[N]) {
  for (const char *line : lines) std::fputs(line, file);
}

// Order: the opening tag, the header tag with run_analysis, the SC event description, the LA
// description only when analysis is on, then the closing tags.
void WriteHeader(FILE *log, bool analysis) {
  WriteLines(log, kHeaderStart);
  std::fputs(analysis ? "   <header run_analysis=\"true\" doc_version=\"1\">\n"
                      : "   <header run_analysis=\"false\" doc_version=\"1\">\n",
             log);
  WriteLines(log, kEventDescStart);
  if (analysis) WriteLines(log, kAnalysisEventDesc);
  WriteLines(log, kHeaderEnd);
}

// Writes each step-limit count that changed since it was last logged, in the
// given pair format (unknowns numbered from 1), and marks it logged.
void WriteChangedCounts(GlobalSystem *system, FILE *file, const char *pairFormat) {
  // With counts {2,0,5}, logged {2,0,3} and the pair format "%d,%d ", only "3,5 " is written, and
  // logged[2] becomes 5.
  for (int i = 0; i < system->numUnknowns; ++i) {
    const int count = system->stepLimitCount[i];
    if (count == system->loggedStepLimitCount[i]) continue;
    std::fprintf(file, pairFormat, i + 1, count);
    system->loggedStepLimitCount[i] = count;
  }
}

// Zero-initialised, so there is no start, active or footer hook until
// PerfAnalyzer_SetAnalysisHooks installs them.
PerfLogAnalysisHooks analysisHooks = {};

void CloseAtEndOfRun(int /*status*/, int /*unused*/) { PerfAnalyzer_CloseAtEnd(); }

// record is the GlobalSystem given at registration; a file that is already closed is skipped.
void CloseErrorCountAtEndOfRun(int /*status*/, void *record) {
  auto *system = static_cast<GlobalSystem *>(record);
  if (system->errorCountFile == nullptr) return;
  std::fclose(system->errorCountFile);
  system->errorCountFile = nullptr;
}

}  // namespace

// Copies the hooks by value; null clears them all.
extern "C" void PerfAnalyzer_SetAnalysisHooks(const PerfLogAnalysisHooks *hooks) {
  analysisHooks = hooks != nullptr ? *hooks : PerfLogAnalysisHooks{};
}

extern "C" void PerfAnalyzer_Init(GlobalSystem *system, double t0, double finalTime) {
  // A log left open by a run that was never terminated is finished first,
  // so that its descriptor is not lost.
  PerfAnalyzer_Close(system);
  // The close is registered before the file is opened, so after a failed open the hook still runs
  // but finds no log.
  QorInstallAtEndEx(system, &CloseAtEndOfRun, 0);
  // The start hook runs even when the log cannot be opened.
  if (analysisHooks.start != nullptr) analysisHooks.start(t0, finalTime);
  const char *name = GetPerfAnalyzerFileName();
  // A missing name is treated like a failed open: perfLog stays null, and later SC writes and the
  // close do nothing.
  FILE *log = name != nullptr ? std::fopen(name, "w") : nullptr;
  if (log == nullptr) {
    qorfprintf(stdout, "\nUnable to open the performance analyzer file \n");
    return;
  }
  system->perfLog = log;
  WriteHeader(log, analysisHooks.active != nullptr && analysisHooks.active() != 0);
  std::fflush(log);
}

extern "C" void PerfAnalyzer_SaveStateCount(GlobalSystem *system) {
  FILE *log = system->perfLog;
  if (log == nullptr) return;
  // Each line is "SC;", then the time with 14 decimals in a zero-padded field of 25, then ";",
  // then each changed pair as "index,count" followed by a blank.
  std::fprintf(log, "SC;%025.14e;", qortim_());
  WriteChangedCounts(system, log, "%d,%d ");
  std::fputs("\n", log);
  std::fflush(log);
}

extern "C" void PerfAnalyzer_Close(GlobalSystem *system) {
  if (system == nullptr || system->perfLog == nullptr) return;
  // The footer hook runs before the closing tag so that its lines fall inside the document.
  if (analysisHooks.footer != nullptr) analysisHooks.footer();
  std::fputs("</qorperf>\n", system->perfLog);
  std::fclose(system->perfLog);
  // Cleared so that later calls, including the end-of-run one, do nothing.
  system->perfLog = nullptr;
}

extern "C" void PerfAnalyzer_CloseAtEnd(void) { PerfAnalyzer_Close(GetGlobalSystem()); }

extern "C" void WriteErrorCount(GlobalSystem *system, int closeIt) {
  // Once closed through closeIt, the file is never reopened for this record.
  if (system->errorCountFileClosed) return;
  if (system->errorCountFile == nullptr) {
    const char *name = GetErrorFileName();
    FILE *file = name != nullptr ? std::fopen(name, "w") : nullptr;
    if (file == nullptr) return;
    system->errorCountFile = file;
    // Whatever ends the run, the file is not left open behind it.
    QorInstallAtEndPtrEx(system, &CloseErrorCountAtEndOfRun, system);
    // A one-line header, written only when the file is opened.
    std::fputs("#2.0 11.0.0\n", file);
  }
  FILE *file = system->errorCountFile;
  // Each row is the time in a 25-wide field with 14 decimals, followed by " index,count" for each
  // changed count.
  std::fprintf(file, "%25.14f", qortim_());
  WriteChangedCounts(system, file, " %d,%d");
  std::fputs("\n", file);
  std::fflush(file);
  // After closing, the file is marked so that later calls return at once, and the end-of-run hook
  // then finds it null.
  if (closeIt) {
    std::fclose(file);
    system->errorCountFile = nullptr;
    system->errorCountFileClosed = 1;
  }
}
