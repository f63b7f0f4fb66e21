// Capture of the child's standard streams through the host's pipe reader.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "capture_host.h"
#include "cosim_fixture.h"

namespace {

using qortest::CosimTest;

int instance1 = 1;

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId &) const = default;
};

FileId IdOf(int fd) {
  struct stat st {};
  fstat(fd, &st);
  return {st.st_dev, st.st_ino};
}

void OpenHelloChild(PipeChannel &ch) {
  setenv("QOR_SLAVE_MODE", "hello", 1);
  double rp[2] = {0, 0};
  int ip[1] = {0};
  OpenPipe("PIPE", &instance1, QOR_SLAVE_CHILD, &ch, 2, rp, 1, ip, 3, 2);
}

TEST_F(CosimTest, TheHostsReaderReceivesTheChildsStreams) {
  qortest::CaptureHost host;
  host.install();
  const FileId out = IdOf(1), err = IdOf(2);
  PipeChannel ch{};
  OpenHelloChild(ch);
  EXPECT_TRUE(IdOf(1) == out);
  EXPECT_TRUE(IdOf(2) == err);

  const auto calls = host.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].second, 2);  // the error stream first
  EXPECT_EQ(calls[1].second, 1);
  EXPECT_TRUE(host.awaitText(1, "hello"));
  EXPECT_TRUE(host.awaitText(2, "oops"));
  EXPECT_EQ(host.received(1).find("oops"), std::string::npos);
  EXPECT_NE(host.printed().find("Child is "), std::string::npos);
  run.endRun();  // the child goes, its pipes reach end of file, the readers end
}

TEST_F(CosimTest, WithoutAReaderTheChildWritesToTheMastersStreams) {
  // The test's standard output goes to a file for the duration of the start.
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  const std::filesystem::path file = scratch / "stdout.txt";
  FILE *target = std::fopen(file.c_str(), "w");
  ASSERT_NE(target, nullptr);
  dup2(fileno(target), 1);
  std::fclose(target);
  PipeChannel ch{};
  OpenHelloChild(ch);
  double in[3] = {0, 0, 0}, outputs[2];
  int flag = QOR_DISCON_LOCKED;
  run.locked();
  ProcessPipe("PIPE", &instance1, &ch, 3, in, 2, outputs, &flag);  // the child has printed by now
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(qortest::ReadFile(file), "hello\n");
}

}  // namespace
