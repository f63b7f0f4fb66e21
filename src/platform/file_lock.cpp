#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int qor_lock_file(const char *path, int create) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0) | (create == 2 ? O_EXCL : 0);
  // A new file gets the modes the umask leaves of read and write for all, as
  // every other file the programs write; the lock, not the modes, keeps a
  // second run out. An existing file keeps its own.
  const mode_t kNewFileModes = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  int fd;
  do fd = ::open(path, flags, kNewFileModes);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  int locked;
  do locked = ::flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked == 0) return fd;
  const int error = errno;
  // Without lock support the file is written as it always was.
  if (error != EWOULDBLOCK) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

extern "C" void qor_unlock_file(int fd) {
  if (fd < 0) return;
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

extern "C" long qor_file_lock_holder(const char *path) {
  struct stat info {};
  if (path == nullptr || ::stat(path, &info) != 0) return 0;
  // The kernel names a locked file by its device, in hex, and its inode.
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF"; a waiting lock has "->".
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, id;
    if (!(fields >> number >> kind >> mode >> access >> pid >> id)) continue;
    if (id == file && access == "WRITE") return std::strtol(pid.c_str(), nullptr, 10);
  }
  return 0;
}
