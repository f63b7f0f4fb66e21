#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qortools {
namespace {

namespace fs = std::filesystem;

// What makes two names one file: the device and inode the name leads to
// (symbolic links followed).
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId &) const = default;
};

std::optional<FileId> IdOf(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The file a write to path lands in: a symbolic link is followed to its
// target (also a target that does not exist yet), as an in-place write does.
fs::path WriteTarget(const std::string &path) {
  fs::path target = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// Writes every byte of text to fd; false with errno set when one fails.
bool WriteAll(int fd, std::string_view text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file beside the target, removed again unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string pattern) : path_(std::move(pattern)) {
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ >= 0) path_ = name.data();
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (fd_ != kNone && !renamed_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  int fd() const { return fd_; }
  // Closes the descriptor, reporting the error a delayed write shows there.
  bool Close() {
    const int fd = fd_;
    fd_ = kClosed;
    return ::close(fd) == 0;
  }
  bool RenameTo(const fs::path &target) {
    renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
    return renamed_;
  }

 private:
  static constexpr int kNone = -1;    // mkstemp failed: nothing to remove
  static constexpr int kClosed = -2;  // closed: the file may still need removing
  std::string path_;
  int fd_ = kNone;
  bool renamed_ = false;
};

}  // namespace

std::string ProgramPath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "/proc/self/exe" : exe.string();
}

bool SameFile(const std::string &a, const std::string &b) {
  const std::optional<FileId> idA = IdOf(a), idB = IdOf(b);
  if (idA || idB) return idA == idB;
  std::error_code ecA, ecB;
  const fs::path placeA = fs::weakly_canonical(fs::absolute(a), ecA);
  const fs::path placeB = fs::weakly_canonical(fs::absolute(b), ecB);
  return !ecA && !ecB && placeA == placeB;
}

std::string OverwriteRefusal(std::span<const Output> outputs,
                             std::span<const std::string> inputs) {
  const std::optional<FileId> program = IdOf("/proc/self/exe");
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Output &out = outputs[i];
    const std::string named = out.option + " " + out.path;
    if (const std::optional<FileId> id = IdOf(out.path)) {
      for (const std::string &input : inputs)
        if (IdOf(input) == id)
          return named + " would write over the input " + input +
                 (input == out.path ? "" : " (the same file)") + "; nothing written";
      if (id == program)
        return named + " would write over this program, " + ProgramPath() + "; nothing written";
    }
    for (size_t j = 0; j < i; ++j)
      if (SameFile(outputs[j].path, out.path))
        return outputs[j].option + " " + outputs[j].path + " and " + named +
               " name one file; nothing written";
  }
  return "";
}

void WriteWhole(const std::string &path, std::string_view text) {
  const auto fail = [&path](int error) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
  };
  // A device or a pipe (/dev/stdout, /dev/null) has no place beside it to
  // write into: it is written in place, as before.
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) fail(errno);
    const bool written = WriteAll(fd, text);
    const int error = errno;
    if (::close(fd) != 0 && written) fail(errno);
    if (!written) fail(error);
    return;
  }

  const fs::path target = WriteTarget(path);
  // A file its owner made read-only stays unwritten, as an in-place write
  // would leave it; the rename alone would pass over that.
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && ::access(target.c_str(), W_OK) != 0) fail(errno);
  mode_t mode = 0;
  if (replacing) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TempFile temp((dir / ("." + target.filename().string() + ".XXXXXX")).string());
  if (temp.fd() < 0) fail(errno);
  if (::fchmod(temp.fd(), mode) != 0) fail(errno);
  if (!WriteAll(temp.fd(), text)) fail(errno);
  // On disk before the name moves, so the name never leads to a file whose
  // data a crash could still lose.
  if (::fsync(temp.fd()) != 0) fail(errno);
  if (!temp.Close()) fail(errno);
  if (!temp.RenameTo(target)) fail(errno);
}

}  // namespace qortools
