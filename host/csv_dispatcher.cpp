#include "csv_dispatcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/file_lock.h"

namespace qorhost {

std::unique_ptr<CsvDispatcher> CsvDispatcher::Open(const std::string &path, std::string &why) {
  // Opened without truncation: nothing changes before the lock is ours and a
  // start-up has succeeded.
  const int fd = qor_lock_file(path.c_str(), 1);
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
  std::FILE *file = ::fdopen(fd, "r+");
  if (file == nullptr) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    qor_unlock_file(fd);
    return nullptr;
  }
  return std::unique_ptr<CsvDispatcher>(new CsvDispatcher(path, file));
}

CsvDispatcher::CsvDispatcher(std::string path, std::FILE *file)
    : path_(std::move(path)), file_(file), hook_{{&CsvDispatcher::Write}, this} {}

CsvDispatcher::~CsvDispatcher() {
  if (file_ != nullptr) std::fclose(file_);
}

void CsvDispatcher::StartUpBegins() { rows_ = Rows::kWait; }

void CsvDispatcher::StartUpEnded(bool succeeded) {
  if (!succeeded) {
    waiting_.clear();
    if (!named_) header_.clear();
    rows_ = Rows::kDrop;
    return;
  }
  if (!emptied_) {
    // Emptied through the locked descriptor, never reopened by name. A pipe
    // or terminal has nothing to empty.
    const int fd = ::fileno(file_);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        (::ftruncate(fd, 0) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) && error_ == 0)
      error_ = errno;
    emptied_ = true;
  }
  rows_ = Rows::kWrite;
  Emit(waiting_);
  waiting_.clear();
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
  if (rows_ == Rows::kDrop) return;
  if (!named_ && header_.empty()) {
    header_ = "t";
    for (int i = 1; i < count; ++i) header_ += ",v" + std::to_string(i - 1);
    header_ += '\n';
  }
  std::string &line = rows_ == Rows::kWait ? waiting_ : line_;
  if (rows_ == Rows::kWrite) line.clear();
  char number[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, i == 0 ? "%.17g" : ",%.17g", values[i]);
    line += number;
  }
  line += '\n';
  if (rows_ == Rows::kWrite) Emit(line);
}

void CsvDispatcher::Emit(const std::string &text) {
  auto put = [this](const std::string &part) {
    if (std::fwrite(part.data(), 1, part.size(), file_) != part.size() && error_ == 0)
      error_ = errno != 0 ? errno : EIO;
  };
  if (!named_ && !header_.empty()) {
    put(header_);
    header_.clear();
    named_ = true;
  }
  if (!text.empty()) put(text);
}

bool CsvDispatcher::Close(std::string &why) {
  if (file_ == nullptr) return true;
  errno = 0;
  if (std::fflush(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (error_ == 0) return true;
  why = "cannot write " + path_ + ": " + std::strerror(error_);
  return false;
}

}  // namespace qorhost
