#include "csv_dispatcher.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/file_lock.h"
#include "results_summary.h"

namespace qorhost {
namespace {

// Holds back, for its life, the signals whose default ends the process: one
// that comes meanwhile ends it when they are let through again, with its
// usual status, once what is being written is in the file.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    held_ = pthread_sigmask(SIG_BLOCK, &ending, &before_) == 0;
  }
  ~EndingSignalsHeld() {
    if (held_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  EndingSignalsHeld(const EndingSignalsHeld &) = delete;
  EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

 private:
  sigset_t before_;
  bool held_ = false;
};

}  // namespace

std::unique_ptr<CsvDispatcher> CsvDispatcher::Open(const std::string &path, std::string &why) {
  // Opened without truncation: nothing changes before the lock is ours and a
  // start-up has succeeded. A file this run creates is told apart (O_EXCL)
  // from one it finds, which may be someone else's: only its own may go
  // again. Whatever is at path already, a symbolic link with no file behind
  // it too, is opened as before and counts as found.
  bool created = true;
  int fd = qor_lock_file(path.c_str(), 2);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = qor_lock_file(path.c_str(), 1);
  }
  if (fd < 0) {
    if (errno == EWOULDBLOCK) {
      const long holder = qor_file_lock_holder(path.c_str());
      why = "cannot open CSV file '" + path + "': another run ";
      if (holder > 0) why += "(process " + std::to_string(holder) + ") ";
      why += "is writing it";
    } else {
      why = "cannot write " + path + ": " + std::strerror(errno);
    }
    return nullptr;
  }
  return std::unique_ptr<CsvDispatcher>(new CsvDispatcher(path, fd, created));
}

CsvDispatcher::CsvDispatcher(std::string path, int fd, bool created)
    : path_(std::move(path)), fd_(fd), created_(created), hook_{{&CsvDispatcher::Write}, this} {
  struct stat info {};
  regular_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

CsvDispatcher::~CsvDispatcher() {
  if (fd_ < 0) return;
  RemoveIfUnused();
  qor_unlock_file(fd_);
}

void CsvDispatcher::RemoveIfUnused() {
  // Rows reach the file only after a start-up has succeeded.
  if (!created_ || emptied_) return;
  // Still the file this run created, under its name, and still empty: the
  // name is removed while the lock is held, so no other run has written it.
  struct stat held {}, named {};
  if (::fstat(fd_, &held) != 0 || held.st_size != 0 || ::lstat(path_.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino)
    return;
  ::unlink(path_.c_str());
}

void CsvDispatcher::StartUpBegins() { rows_ = Rows::kWait; }

void CsvDispatcher::StartUpEnded(bool succeeded) {
  if (!succeeded) {
    waiting_.clear();
    waitingCount_ = {};
    if (!named_) header_.clear();
    rows_ = Rows::kDrop;
    return;
  }
  if (!emptied_) {
    // Emptied through the locked descriptor, never reopened by name. A pipe
    // or terminal has nothing to empty.
    if (regular_ && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) && error_ == 0)
      error_ = errno;
    emptied_ = true;
  }
  rows_ = Rows::kWrite;
  if (Emit(waiting_) && waitingCount_.rows > 0) {
    if (written_.rows == 0) written_.first = waitingCount_.first;
    written_.rows += waitingCount_.rows;
    written_.variables = waitingCount_.variables;
    written_.last = waitingCount_.last;
  }
  waiting_.clear();
  waitingCount_ = {};
}

void CsvDispatcher::Write(ResultsDispatcher *self, const double *values, int count) {
  CsvDispatcher *dispatcher = reinterpret_cast<HookRecord *>(self)->owner;
  // Called from the library: nothing may be thrown back into it.
  try {
    dispatcher->Take(values, count);
  } catch (const std::bad_alloc &) {
    if (dispatcher->error_ == 0) dispatcher->error_ = ENOMEM;
  }
}

void CsvDispatcher::Take(const double *values, int count) {
  if (rows_ == Rows::kDrop || count < 1) return;
  if (!named_ && header_.empty()) {
    header_ = "t";
    for (int i = 1; i < count; ++i) header_ += ",v" + std::to_string(i - 1);
    header_ += '\n';
  }
  const bool waits = rows_ == Rows::kWait;
  std::string &line = waits ? waiting_ : line_;
  if (!waits) line.clear();
  char number[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, i == 0 ? "%.17g" : ",%.17g", values[i]);
    line += number;
  }
  line += '\n';
  if (waits || Emit(line)) Count(waits ? waitingCount_ : written_, values[0], count);
}

void CsvDispatcher::Count(RowCount &rows, double t, int count) {
  if (rows.rows == 0) rows.first = t;
  rows.last = t;
  rows.variables = count - 1;
  ++rows.rows;
}

bool CsvDispatcher::Emit(const std::string &text) {
  if (!named_ && !header_.empty()) {
    if (!Put(header_)) return false;
    header_.clear();
    named_ = true;
  }
  return Put(text);
}

bool CsvDispatcher::Put(const std::string &text) {
  // After a failed write nothing more is written: a later row that got in
  // would follow a gap.
  if (error_ != 0) return false;
  if (text.empty()) return true;
  EndingSignalsHeld held;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error_ == 0) {
    whole_ += static_cast<int64_t>(text.size());
    return true;
  }
  // The part that got in is taken back, so the file ends on a whole line.
  if (regular_ && done > 0 && ::ftruncate(fd_, static_cast<off_t>(whole_)) == 0)
    ::lseek(fd_, static_cast<off_t>(whole_), SEEK_SET);
  return false;
}

bool CsvDispatcher::Close(std::string &why) {
  if (fd_ < 0) return true;
  RemoveIfUnused();
  errno = 0;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  fd_ = -1;
  if (error_ == 0) return true;
  why = "cannot write " + path_ + ": " + std::strerror(error_);
  return false;
}

std::string CsvDispatcher::Summary() const {
  if (!emptied_) return "summary: no results, the start-up failed\n";
  if (written_.rows == 0) return "summary: no rows in the CSV " + path_ + "\n";
  return "summary: " +
         SummaryFigures(written_.rows, written_.variables, written_.first, written_.last) +
         ", rows of the CSV " + path_ + "\n";
}

}  // namespace qorhost
