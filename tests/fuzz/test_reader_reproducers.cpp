// The inputs the fuzzers found faults with, kept after the mends: each is fed
// to its reader's entry, which must return (no crash, and under the sanitizer
// build no memory or undefined-behaviour report) within the test's time. The
// reader's seeds go through the same entry, so a harness that no longer reads
// its own corpus shows here too. The inputs are named as a fuzzing command
// names its corpus, relative to the working folder, and each is read after the
// one before has run: an entry must leave that folder the current one and put
// nothing in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader_entries.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path &dir) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir))
    for (const auto &entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReaderNames() {
  std::vector<std::string> names;
  for (const qorfuzz::Reader &r : qorfuzz::Readers()) names.emplace_back(r.name);
  return names;
}

// The test runs in an empty working folder of its own, as a user's would be.
class ReaderInputs : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qorfuzz_work_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = fs::canonical(pattern);  // as current_path() gives it back
    before_ = fs::current_path();
    fs::current_path(work_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::current_path(before_, ignored);
    fs::remove_all(work_, ignored);
  }
  fs::path work_, before_;
};

TEST_P(ReaderInputs, EveryStoredInputIsReadWithoutFault) {
  const qorfuzz::Feed feed = qorfuzz::FindReader(GetParam());
  ASSERT_NE(feed, nullptr);
  const fs::path root = fs::relative(QOR_FUZZ_DIR, work_);
  ASSERT_TRUE(root.is_relative()) << root;
  const auto seeds = FilesIn(root / "corpus" / GetParam());
  EXPECT_FALSE(seeds.empty()) << "no seed for " << GetParam();
  std::vector<fs::path> inputs = FilesIn(root / "reproducers" / GetParam());
  inputs.insert(inputs.end(), seeds.begin(), seeds.end());
  for (const fs::path &input : inputs) {
    SCOPED_TRACE(input.string());
    ASSERT_TRUE(fs::is_regular_file(input)) << "no longer found from " << fs::current_path();
    const std::string bytes = Bytes(input);
    feed(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    EXPECT_EQ(fs::current_path(), work_);
  }
  std::vector<std::string> left;
  for (const auto &entry : fs::directory_iterator(work_)) left.push_back(entry.path().string());
  EXPECT_TRUE(left.empty()) << "left in the working folder: " << ::testing::PrintToString(left);
}

// A units file in the working folder would be read instead of the entries'
// own, so they refuse to run there. The death test runs in a fresh process
// (threadsafe style), where the entries have made no scratch directory yet.
TEST(ReaderSession, RefusesAWorkingFolderHoldingAUnitsFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path work = fs::path(QOR_BINARY_DIR) / "fuzz_units_refusal";
  fs::create_directories(work);
  std::ofstream(work / "QOR.units") << "#Pressure\nPa\n";
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const std::uint8_t byte = '\n';
  EXPECT_EXIT(qorfuzz::FindReader("value_tables")(&byte, 1), ::testing::ExitedWithCode(2),
              "QOR.units in the working folder would be read instead");
  fs::current_path(before);
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, ReaderInputs, ::testing::ValuesIn(ReaderNames()),
                         [](const auto &info) { return info.param; });

}  // namespace
