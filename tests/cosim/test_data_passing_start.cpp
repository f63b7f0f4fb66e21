// The data-passing start: the slave under <master>.slaves_dir, descriptors and
// batch extension on its command line.
#include <dirent.h>

#include <filesystem>
#include <string>

#include "cosim_fixture.h"
#include "quentorix_.h"

namespace {

using qortest::CosimTest;
using qortest::StatusOf;

// This is the instance number shared by every call in this file.
int instance1 = 1;

// Each count includes the descriptor the listing itself opens, so two counts can be compared.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Master "M" and submodel "…/Valve" resolve to M.slaves_dir/Valve_.exe; the directory part of the
// submodel path is not used, as the expected argv shows.
void InstallSlave() {
  std::filesystem::create_directories("M.slaves_dir");
  std::filesystem::copy_file(QOR_SLAVE_CHILD, "M.slaves_dir/Valve_.exe");
}

struct DataPassingCase {
  const char *submodelPath;
  const char *extension;  // nullptr: not a batch run
  bool thh;
};

class DataPassing : public CosimTest, public ::testing::WithParamInterface<DataPassingCase> {};

TEST_P(DataPassing, TheChildGetsItsDescriptorsOnTheCommandLineAndExchanges) {
  const DataPassingCase &c = GetParam();
  InstallSlave();
  // Setting the batch extension adds "-batch <extension>" to the child's command line.
  if (c.extension != nullptr) {
    const std::string circuit = (run.directory() / "m_").string();
    ASSERT_EQ(_constructFileNames(circuit.c_str(), c.extension), 0);
  }
  double rp[2] = {1.0, 2.0};
  int ip[1] = {3};
  PipeChannel ch{};
  if (c.thh)
    OpenPipeDPTHH("DP", &instance1, c.submodelPath, &ch, 2, rp, 1, ip, 3, 2, "M");
  else
    OpenPipeDP("DP", &instance1, c.submodelPath, &ch, 2, rp, 1, ip, 3, 2, "M");
  // childPid() takes the last "Child is <pid>" message from the captured error stream.
  const int pid = childPid();
  ASSERT_GT(pid, 0);
  EXPECT_NE(capture.err().find("Child is " + std::to_string(pid) + ".\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("QORfileind"));

  double in[3] = {0.5, 1.0, 2.0}, out[2] = {0, 0};
  int flag = QOR_DISCON_LOCKED;
  run.locked();
  // The child returns twice each input, so out[1] is 2 * 1.0.
  ProcessPipe("DP", &instance1, &ch, 3, in, 2, out, &flag);
  EXPECT_EQ(out[1], 2.0);

  // The child gets the master name, the to-child read end and the from-child write end, as
  // recorded in ch.
  std::string expected = "M.slaves_dir/Valve_.exe M " + std::to_string(ch.to_child_read) + " " +
                         std::to_string(ch.from_child_write);
  if (c.extension != nullptr) expected += std::string(" -batch ") + c.extension;
  EXPECT_EQ(qortest::ReadFile("argv.txt"), expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(Starts, DataPassing,
                         ::testing::Values(DataPassingCase{"a/b/Valve", "b7", false},
                                           DataPassingCase{"Valve", nullptr, false},
                                           DataPassingCase{"x/Valve", "b7", true}));

// The slaves directory exists but holds no executable. The open must fail with its message and
// leave the descriptor count unchanged, so no pipe was made.
TEST_F(CosimTest, AMissingSlaveIsReportedBeforeAnyPipeIsMade) {
  std::filesystem::create_directories("M.slaves_dir");
  const int before = OpenDescriptorCount();
  PipeChannel ch{};
  EXPECT_EQ(StatusOf([&] {
              OpenPipeDP("DP", &instance1, "a/b/Valve", &ch, 0, nullptr, 0, nullptr, 0, 0, "M");
            }),
            1);
  EXPECT_EQ(capture.err(),
            "\n\nDP instance 1\nExecutable file M.slaves_dir/Valve_.exe does not "
            "exist.\nFatal.\n\n");
  EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
