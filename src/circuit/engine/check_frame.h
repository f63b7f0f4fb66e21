/* The frame every submodel function checks its parameters and inputs in.
 * Each failing check prints its own line and raises the error level: 1 lets
 * the run go on, 2 ends it. Finish() then prints the summary line with the
 * upper-case type name and the per-type instance number, and a fatal level
 * ends the run through QorExit(1). A frame whose level stays 0 prints
 * nothing. */
#ifndef QOR_CIRCUIT_CHECK_FRAME_H
#define QOR_CIRCUIT_CHECK_FRAME_H

namespace qorcircuit {

class CheckFrame {
 public:
  static constexpr int kWarning = 1;
  static constexpr int kFatal = 2;

  CheckFrame(const char *type, int instance) : type_(type), instance_(instance) {}

  // Prints a check's own line (a printf format) on the error stream and
  // raises the level to kWarning or kFatal; a level never goes down.
  void Warn(const char *format, ...) __attribute__((format(printf, 2, 3)));
  void Fail(const char *format, ...) __attribute__((format(printf, 2, 3)));
  void Raise(int level) { level_ = level > level_ ? level : level_; }
  int level() const { return level_; }

  // After the checks: the warning line, or the fatal lines and QorExit(1).
  void Finish() const;

 private:
  const char *type_;
  int instance_;
  int level_ = 0;
};

// A run-time warning that would otherwise repeat at every evaluation: prints
// the once-per-instance line with the evaluation time t (s). The caller keeps
// the mark that it was printed (usually in the instance's integer store).
void WarnOnce(const char *type, int instance, double t);

}  // namespace qorcircuit

#endif
