// The inputs the fuzzers found faults with, kept after the mends: each is fed
// to its reader's entry, which must return (no crash, and under the sanitizer
// build no memory or undefined-behaviour report) within the test's time. The
// reader's seeds go through the same entry, so a harness that no longer reads
// its own corpus shows here too.
#include <gtest/gtest.h>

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

struct ReaderInputs : ::testing::TestWithParam<std::string> {};

TEST_P(ReaderInputs, EveryStoredInputIsReadWithoutFault) {
  const qorfuzz::Feed feed = qorfuzz::FindReader(GetParam());
  ASSERT_NE(feed, nullptr);
  const fs::path root = QOR_FUZZ_DIR;
  const auto seeds = FilesIn(root / "corpus" / GetParam());
  EXPECT_FALSE(seeds.empty()) << "no seed for " << GetParam();
  std::vector<fs::path> inputs = FilesIn(root / "reproducers" / GetParam());
  inputs.insert(inputs.end(), seeds.begin(), seeds.end());
  for (const fs::path &input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = Bytes(input);
    feed(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, ReaderInputs, ::testing::ValuesIn(ReaderNames()),
                         [](const auto &info) { return info.param; });

}  // namespace
