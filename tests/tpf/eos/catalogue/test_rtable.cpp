// Readers of user fluid data files: the saturation table with semicolons among
// its separators and the first line of a law file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/coefficient_files.h"
#include "../../support/tpf_fixture.h"

namespace {

using qortest::TpfRun;
using qortest::WriteText;

struct Table {
  int status = -2;
  int rows = -2;
  int columns = -2;
  std::vector<double> values;
};

// Reads through the library and frees the caller's matrix.
Table Read(const std::string &path) {
  Table t;
  double *data = nullptr;
  t.status = tpf_rtablexy_(path.c_str(), &t.rows, &t.columns, &data);
  if (data != nullptr && t.rows > 0 && t.columns > 0)
    t.values.assign(data, data + static_cast<size_t>(t.rows) * t.columns);
  std::free(data);
  return t;
}

TEST(TpfDataFiles, SemicolonsBlanksAndTabsSeparateTheValues) {
  TpfRun tpf;
  struct Case {
    const char *name;
    const char *text;
  } cases[] = {
      {"plain.tab", "1;2 3\n4\t5;6\n"},
      {"header.tab", "# Table format: XY\n1 ; 2 ;3\n4;\t5\t;6\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Table t = Read(WriteText(tpf, c.name, c.text));
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.columns, 3);
    EXPECT_EQ(t.values, (std::vector<double>{1, 4, 2, 5, 3, 6}));  // column after column
  }
}

// A saturation table as a user writes it: T; p; v_l; v_v with a header.
// The matrix is the caller's: freeing it leaves the reader's cached copy
// intact for a second read of the same file.
TEST(TpfDataFiles, SecondReadOfATableGivesItsOwnCopy) {
  TpfRun tpf;
  const std::string path = WriteText(tpf, "sat.tab",
                                 "# Table format: XY\n"
                                 "300;3536.8;0.0010035;38.77\n"
                                 "310;6231.2;0.0010074;22.88\n");
  const Table first = Read(path);
  const Table second = Read(path);
  ASSERT_EQ(first.status, 1);
  ASSERT_EQ(second.status, 1);
  EXPECT_EQ(second.rows, 2);
  EXPECT_EQ(second.columns, 4);
  EXPECT_EQ(second.values, first.values);
  EXPECT_EQ(first.values[1], 310.0);
  EXPECT_EQ(first.values[7], 22.88);
}

TEST(TpfDataFiles, TableThatCannotBeReadFails) {
  TpfRun tpf;
  const Table t = Read((tpf.run.directory() / "absent.tab").string());
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.rows, -1);
  EXPECT_FALSE(tpf.messages.err().empty());
}

int ReadLine(const std::string &path, std::vector<char> &buffer, int size) {
  buffer.assign(static_cast<size_t>(size > 0 ? size : 1), 'x');
  return tpf_readsingleline(path.c_str(), buffer.data(), &size);
}

TEST(TpfDataFiles, FirstLineIsReadWithItsNewlineWhenItFits) {
  TpfRun tpf;
  const std::string path = WriteText(tpf, "law.txt", "0.07*(1-T/500)\nsecond line\n");
  std::vector<char> buffer;
  ASSERT_EQ(ReadLine(path, buffer, 2055), 0);
  EXPECT_STREQ(buffer.data(), "0.07*(1-T/500)\n");
  EXPECT_EQ(tpf.messages.err(), "");

  // A last line without its newline is still a line.
  ASSERT_EQ(ReadLine(WriteText(tpf, "bare.txt", "T*2"), buffer, 100), 0);
  EXPECT_STREQ(buffer.data(), "T*2");
}

TEST(TpfDataFiles, LongFirstLineIsCutToTheBuffer) {
  TpfRun tpf;
  const std::string line(300, 'a');
  const std::string path = WriteText(tpf, "long.txt", line + "\n");
  std::vector<char> buffer;
  ASSERT_EQ(ReadLine(path, buffer, 100), 0);
  EXPECT_EQ(std::strlen(buffer.data()), 99u);
  EXPECT_EQ(std::string(buffer.data()), line.substr(0, 99));
}

TEST(TpfDataFiles, MissingOrEmptyFileIsRefusedWithOneMessage) {
  TpfRun tpf;
  std::vector<char> buffer;
  const std::string missing = (tpf.run.directory() / "absent.txt").string();
  EXPECT_EQ(ReadLine(missing, buffer, 100), -1);
  EXPECT_EQ(tpf.messages.err(), "\nUnable to open '" + missing + "'.\n");

  tpf.messages.clear();
  const std::string empty = WriteText(tpf, "empty.txt", "");
  EXPECT_EQ(ReadLine(empty, buffer, 100), -1);
  EXPECT_EQ(tpf.messages.err(), "\nUnable to read '" + empty + "'.\n");

  // A buffer without room for the terminating zero cannot take a line.
  tpf.messages.clear();
  EXPECT_EQ(ReadLine(WriteText(tpf, "one.txt", "1\n"), buffer, 0), -1);
  EXPECT_NE(tpf.messages.err().find("Unable to read"), std::string::npos);
}

}  // namespace
