#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_lock.h"

namespace {

std::string Scratch(const char *name) {
  const std::string path = ::testing::TempDir() + name + std::to_string(getpid());
  std::remove(path.c_str());
  return path;
}

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A lock is held by the open file: a second open of the same file, in this
// process or another, is refused and told who holds it; the file's bytes are
// left alone.
TEST(FileLock, SecondLockIsRefusedAndNamesTheHolder) {
  const std::string path = Scratch("qor_lock_probe");
  std::ofstream(path, std::ios::binary) << "kept";
  const int fd = qor_lock_file(path.c_str(), 0);
  ASSERT_GE(fd, 0);

  errno = 0;
  EXPECT_EQ(qor_lock_file(path.c_str(), 1), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(qor_file_lock_holder(path.c_str()), static_cast<long>(getpid()));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child shares the parent's open file but not its right to a new lock.
    const int refused = qor_lock_file(path.c_str(), 0) == -1 && errno == EWOULDBLOCK;
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(Contents(path), "kept");
  qor_unlock_file(fd);
  EXPECT_EQ(qor_file_lock_holder(path.c_str()), 0);
  const int again = qor_lock_file(path.c_str(), 0);
  EXPECT_GE(again, 0);
  qor_unlock_file(again);
  std::remove(path.c_str());
}

TEST(FileLock, MissingFileIsCreatedOnlyWhenAsked) {
  const std::string path = Scratch("qor_lock_missing");
  errno = 0;
  EXPECT_EQ(qor_lock_file(path.c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);
  std::ifstream absent(path);
  EXPECT_FALSE(absent.good());

  const int fd = qor_lock_file(path.c_str(), 1);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Contents(path), "");
  qor_unlock_file(fd);
  qor_unlock_file(-1);
  std::remove(path.c_str());
}

// With create 2 only a new file is made and locked: anything already at the
// path (a file, a link with no file behind it) is refused with EEXIST and
// left as it was, so a caller knows whether the file is its own.
TEST(FileLock, NewFileOnlyRefusesWhatIsThere) {
  const std::string path = Scratch("qor_lock_new");
  const int fd = qor_lock_file(path.c_str(), 2);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Contents(path), "");
  qor_unlock_file(fd);

  std::ofstream(path, std::ios::binary) << "kept";
  errno = 0;
  EXPECT_EQ(qor_lock_file(path.c_str(), 2), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Contents(path), "kept");
  std::remove(path.c_str());

  const std::string dangling = Scratch("qor_lock_dangling");
  ASSERT_EQ(symlink(path.c_str(), dangling.c_str()), 0);
  errno = 0;
  EXPECT_EQ(qor_lock_file(dangling.c_str(), 2), -1);
  EXPECT_EQ(errno, EEXIST);
  std::ifstream absent(path);
  EXPECT_FALSE(absent.good());
  std::remove(dangling.c_str());
}

// A file the lock creates gets the modes the umask leaves of 0666, as any
// file a program writes; an existing file keeps its own.
TEST(FileLock, ANewFileTakesTheUmaskAndAnOldOneKeepsItsModes) {
  const struct {
    mode_t mask, created;
  } kMasks[] = {{022, 0644}, {077, 0600}, {0, 0666}};
  for (const auto &m : kMasks) {
    SCOPED_TRACE(m.mask);
    const std::string path = Scratch("qor_lock_modes");
    const mode_t before = ::umask(m.mask);
    const int fd = qor_lock_file(path.c_str(), 1);
    ::umask(before);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, m.created);
    qor_unlock_file(fd);

    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const int again = qor_lock_file(path.c_str(), 1);
    ASSERT_GE(again, 0);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    qor_unlock_file(again);
    std::remove(path.c_str());
  }
}

}  // namespace
