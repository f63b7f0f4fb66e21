// The host's results dispatcher that writes every record as one CSV line.
#ifndef QORHOST_CSV_DISPATCHER_H
#define QORHOST_CSV_DISPATCHER_H

#include <cstdint>
#include <memory>
#include <string>

#include "quentorix_.h"

namespace qorhost {

// Hands each record to a CSV file, after a first line that names the columns:
// t, then v0, v1, ... for the model's variables by number (the numbers
// netgen --report gives a network's variables).
//
// The file is opened once and locked on that descriptor for the object's
// life, and it is emptied and written through that same descriptor: a second
// run on the file is refused before it changes a byte, and a path replaced in
// the meantime cannot make this run empty a file it does not hold. The rows
// a start-up sends wait in memory until the start-up has succeeded; only then
// is the file emptied, so a run that never starts leaves an earlier file as
// it was. Rows of later runs of the same process follow the first run's,
// under its one header.
//
// A file the run created (none was there) and that no start-up wrote to is
// removed again when the run ends, when it is refused after the file was
// opened as well: a run that never starts leaves no empty CSV behind. Only
// that very file goes, while it is still empty and still under its name.
//
// The file holds whole rows at every moment: each row (and the header with
// the rows a start-up kept waiting) goes to the file in write calls of its
// own, with the signals that end a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// held back until it is all there, so that Ctrl-C or a kill between rows
// leaves only whole lines. A write that fails takes back the part of its row
// that got in and ends the writing.
class CsvDispatcher {
 public:
  // Opens and locks the file at path without changing it (a missing file is
  // created empty, and removed again unless a start-up succeeds). Null, with
  // the reason in why, when the file cannot be opened or another run holds
  // it.
  static std::unique_ptr<CsvDispatcher> Open(const std::string &path, std::string &why);
  ~CsvDispatcher();
  CsvDispatcher(const CsvDispatcher &) = delete;
  CsvDispatcher &operator=(const CsvDispatcher &) = delete;

  // What the model library is given (_setProviderHookC).
  ResultsDispatcher *Hook() { return &hook_.base; }

  // A start-up begins: the rows it sends wait for its outcome.
  void StartUpBegins();
  // The start-up ended. After the first that succeeded the file is emptied;
  // a successful start-up's rows are written, and so is every row after it
  // until the next start-up. A failed start-up's rows, and any until the
  // next start-up, are dropped.
  void StartUpEnded(bool succeeded);

  // Closes the file, which ends the lock. False, with the reason in why,
  // when any write failed.
  bool Close(std::string &why);

  // The --summary line of the rows in the file (ending in a newline): their
  // count R, the variables per row N, and the first and last time; or that
  // no start-up succeeded.
  std::string Summary() const;

 private:
  enum class Rows { kWait, kWrite, kDrop };
  // The library sees only base; owner leads back to this object.
  struct HookRecord {
    ResultsDispatcher base;
    CsvDispatcher *owner;
  };

  CsvDispatcher(std::string path, int fd, bool created);
  // Removes the file this run created when no start-up wrote to it.
  void RemoveIfUnused();
  static void Write(ResultsDispatcher *self, const double *values, int count);
  void Take(const double *values, int count);
  // Each writes whole lines or nothing; false once a write failed.
  bool Emit(const std::string &text);
  bool Put(const std::string &text);

  std::string path_;
  int fd_;
  bool created_;          // whether this run created the file (none was there)
  bool regular_;          // a regular file (not a pipe or terminal): emptied, cut back
  int64_t whole_ = 0;     // the bytes of whole lines in the file
  HookRecord hook_;
  Rows rows_ = Rows::kDrop;
  bool emptied_ = false;  // whether the file holds this process's rows only
  bool named_ = false;    // whether the header line is in the file
  std::string header_;    // the header of the waiting rows, until it is in the file
  std::string waiting_;   // rows of a start-up still running
  std::string line_;      // the row being written, kept for its capacity
  int error_ = 0;         // the first failed write's errno
  // The rows in the file, and those of a start-up still waiting.
  struct RowCount {
    int64_t rows = 0;
    int variables = 0;
    double first = 0.0, last = 0.0;
  };
  RowCount written_, waitingCount_;
  static void Count(RowCount &rows, double t, int count);
};

}  // namespace qorhost

#endif
