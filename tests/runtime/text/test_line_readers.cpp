/*
 * Tests the runtime's line readers against temporary files: the growing-buffer reader qorfgets and
 * LineBuffer, the cleaning and fixed-buffer readers, the trimming reader that passes hidden values
 * on, the comment skipper and the width-limited line writer. Each test builds a TextFile from
 * literal bytes and reads until the reader returns NULL. It then compares the collected lines, or
 * what is left unread in the file, with the expected text. The only state shared across tests is
 * the process-wide envelope lengths, which the trimmed-line test resets first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "expressions/hidden/hidden_cipher.h"
#include "expressions/hidden/hidden_values.h"
#include "runtime/qorutils.h"
#include "../text_file.h"

namespace {

using qortest::TextFile;

// Every line qorfgets returns, until it gives NULL.
std::vector<std::string> AllLines(const std::string &content) {
  TextFile file(content);
  // A fresh LineBuffer per call, so each run starts from an empty buffer; an empty file yields an
  // empty vector.
  qor::LineBuffer buffer;
  // Each line is copied into a std::string at once, because the next Read may overwrite the
  // buffer.
  std::vector<std::string> lines;
  while (buffer.Read(file.f) != nullptr) lines.emplace_back(buffer.data);
  return lines;
}

TEST(WholeLines, LongLineIsReturnedWhole) {
  // 1500 characters is more than the 511-character chunks, so this line takes several chunk reads
  // before it is returned whole.
  const std::string line(1500, 'x');
  TextFile file(line + "\nnext\n");
  char *buf = nullptr;
  unsigned size = 0;
  // Starting from a NULL buffer and zero size, qorfgets allocates the buffer and returns it.
  ASSERT_EQ(qorfgets(file.f, &buf, &size), buf);
  EXPECT_EQ(std::string(buf), line + "\n");
  // 1502 holds the 1500 characters, the line feed and the terminator.
  EXPECT_GE(size, 1502u);
  ASSERT_NE(qorfgets(file.f, &buf, &size), nullptr);
  EXPECT_STREQ(buf, "next\n");
  EXPECT_EQ(qorfgets(file.f, &buf, &size), nullptr);
  // The buffer stays the caller's after the final NULL and is released with free.
  std::free(buf);
}

TEST(WholeLines, UnterminatedLastLineIsALine) {
  EXPECT_EQ(AllLines("a\nb"), (std::vector<std::string>{"a\n", "b"}));
  EXPECT_EQ(AllLines("only"), (std::vector<std::string>{"only"}));
  EXPECT_EQ(AllLines(""), (std::vector<std::string>{}));
  EXPECT_EQ(AllLines("\n\n"), (std::vector<std::string>{"\n", "\n"}));
}

TEST(WholeLines, LinesAtTheChunkBoundariesSurviveIntact) {
  // Lengths around the 511-character chunks, and a long unterminated last line.
  std::string content;
  std::vector<std::string> expected;
  // 510 to 512 and 1021 to 1023 put the line feed just before, on and just after the ends of the
  // first and second chunks. Each line gets its own letter, e.g. 510 % 26 = 16 gives 'q', so a
  // line run into its neighbour would not compare equal.
  for (size_t length : {510u, 511u, 512u, 1021u, 1022u, 1023u, 100000u}) {
    std::string line(length, static_cast<char>('a' + length % 26));
    line += '\n';
    content += line;
    expected.push_back(line);
  }
  const std::string tail(2000, 'z');
  content += tail;
  expected.push_back(tail);
  EXPECT_EQ(AllLines(content), expected);
}

TEST(WholeLines, AnExistingBufferIsReusedOrGrown) {
  TextFile file("short\n" + std::string(3000, 'L') + "\n");
  // A caller-supplied 64-byte buffer is kept while lines fit (size stays 64) and grown for the
  // 3001-character line.
  unsigned size = 64;
  char *buf = static_cast<char *>(std::malloc(size));
  // Old content must be overwritten, not appended to.
  std::strcpy(buf, "old content");
  ASSERT_NE(qorfgets(file.f, &buf, &size), nullptr);
  EXPECT_STREQ(buf, "short\n");
  EXPECT_EQ(size, 64u);
  ASSERT_NE(qorfgets(file.f, &buf, &size), nullptr);
  EXPECT_EQ(std::strlen(buf), 3001u);
  EXPECT_GE(size, 3002u);
  std::free(buf);
}

TEST(CleanLines, EmptyLinesSkippedOrKept) {
  // qorfgetsclean strips leading spaces (a leading tab stays) and the trailing CR LF. With
  // skipEmpty 0, only the truly empty line comes back as "". The three-space line is skipped in
  // both cases.
  const std::string content = "  first\r\n\n   \n\t tab\nlast";
  struct Case {
    int skipEmpty;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {1, {"first", "\t tab", "last"}},
      {0, {"first", "", "\t tab", "last"}},  // a blank-only line is still skipped
  };
  for (const auto &c : cases) {
    // A new file per case, since each pass reads it to the end.
    TextFile file(content);
    qor::LineBuffer buffer;
    std::vector<std::string> lines;
    while (qorfgetsclean(file.f, &buffer.data, &buffer.size, c.skipEmpty) != nullptr)
      lines.emplace_back(buffer.data);
    EXPECT_EQ(lines, c.expected) << "skipEmpty " << c.skipEmpty;
  }
}

TEST(FixedBufferLines, MyFgetsFamily) {
  // MyFgets skips empty and blank-only lines and strips leading spaces and CR LF. MyFgets4 with 0
  // returns empty lines as "" but still drops the blank-only first line.
  const std::string content = "   \n\n  value 1\r\n\nlast";
  {
    TextFile file(content);
    char buf[64];
    std::vector<std::string> lines;
    while (MyFgets(buf, sizeof buf, file.f) != nullptr) lines.emplace_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"value 1", "last"}));
  }
  {
    TextFile file(content);
    char buf[64];
    std::vector<std::string> lines;
    while (MyFgets4(buf, sizeof buf, file.f, 0) != nullptr) lines.emplace_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"", "value 1", "", "last"}));
  }
  {
    TextFile file(content);
    char buf[64];
    // MyFgets3 sets lines to the number of physical lines it consumed: 3 up to "value 1", then 2
    // up to "last", and 0 when nothing is left.
    int lines = -1;
    ASSERT_NE(MyFgets3(buf, sizeof buf, &lines, file.f), nullptr);
    EXPECT_STREQ(buf, "value 1");
    EXPECT_EQ(lines, 3);
    ASSERT_NE(MyFgets3(buf, sizeof buf, &lines, file.f), nullptr);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(MyFgets3(buf, sizeof buf, &lines, file.f), nullptr);
    EXPECT_EQ(lines, 0);
  }
  {
    // MyFgets2 returns an empty line as a single space and keeps leading spaces.
    TextFile file("a\n\n  b\r\n");
    char buf[64];
    std::vector<std::string> lines;
    while (MyFgets2(buf, sizeof buf, file.f) != nullptr) lines.emplace_back(buf);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", " ", "  b"}));
  }
}

TEST(FixedBufferLines, LongLinesAreSplitAtTheBufferSize) {
  TextFile file("abcdefghij\n");
  // With 5 bytes each call gets at most 4 characters plus the terminator, so "abcdefghij" comes
  // back in three pieces, the last without its line feed.
  char buf[5];
  std::vector<std::string> pieces;
  while (MyFgets(buf, sizeof buf, file.f) != nullptr) pieces.emplace_back(buf);
  EXPECT_EQ(pieces, (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(FixedBufferLines, BuffersTooSmallForACharacterReadNothing) {
  TextFile file("\n\nx\n");
  // Sizes 0, negative and 1 leave no room for a character. Each call returns NULL without
  // consuming input, as Rest shows.
  char buf[4] = "abc";
  EXPECT_EQ(MyFgets(buf, 0, file.f), nullptr);
  EXPECT_EQ(MyFgets(buf, -3, file.f), nullptr);
  EXPECT_EQ(MyFgets(buf, 1, file.f), nullptr);  // would otherwise never advance
  EXPECT_EQ(MyFgets2(buf, 1, file.f), nullptr);
  EXPECT_EQ(file.Rest(), "\n\nx\n");
}

TEST(TrimmedLines, ReadLineTrimsAndPassesHiddenValuesOn) {
  // The envelope lengths tested are the process's: a longer envelope read
  // before would let this short one through untested.
  QorHiddenForgetKeys();
  // The lines are: a number with trailing blanks, an empty line, a 4000-character line, and one
  // written as a hidden value. QorReadLine3_ returns 1 per line and trims both ends.
  TextFile file("  2.5 \t\n\n" + std::string(4000, 'w') + "  \n@#$0abcdef\n");
  char *buf = nullptr;
  unsigned size = 0;
  std::vector<std::string> lines;
  while (QorReadLine3_(file.f, &buf, &size) == 1) lines.emplace_back(buf);
  std::free(buf);
  // Until the cipher exists, a hidden value is passed on as written.
  EXPECT_EQ(lines, (std::vector<std::string>{"2.5", "", std::string(4000, 'w'), "@#$0abcdef"}));
}

TEST(TrimmedLines, PlainTextsAreNotHiddenValues) {
  const char *texts[] = {"plain", "@#", "#@$0", ""};
  // qorhydgetval returns the very pointer it got for texts that are not hidden values, the empty
  // text included.
  for (const char *text : texts) EXPECT_EQ(qorhydgetval(text), text);
  EXPECT_EQ(qorhydgetval(nullptr), nullptr);
}

TEST(Comments, LeadingCommentLinesOfAnyLengthAreSkipped) {
  // IgnoreComment consumes lines starting with '#', however long, and stops at the first line that
  // doesn't, leaving it unread. A '#' later in a line does not make it a comment.
  TextFile file("# one\n#" + std::string(5000, 'c') + "\n#\n12 # not a comment\n# after\n");
  IgnoreComment(file.f);
  EXPECT_EQ(file.Rest(), "12 # not a comment\n# after\n");

  // A file of comment lines only, the last one unterminated, is consumed to its end.
  TextFile onlyComments("# a\n# b");
  IgnoreComment(onlyComments.f);
  EXPECT_EQ(onlyComments.Rest(), "");
}

TEST(LineWriters, FlushWhenWiderThanTheWidth) {
  FILE *out = std::tmpfile();
  char line[64] = "";
  const char *words[] = {"alpha ", "beta ", "gamma ", "delta ", "e"};
  // Words are appended to line. Once it has grown past 12 characters, "alpha beta gamma " (17) is
  // written out with a line feed and line restarts with the prefix "  ".
  for (const char *w : words) StrCatAndFlushIfNecessary(line, w, out, "  ", 12);
  // With NULL as the third argument, FlushLine writes the remainder with a line feed and leaves
  // line as it was, as the final check shows.
  FlushLine(line, out, nullptr);
  std::rewind(out);
  std::string written;
  for (int c; (c = std::getc(out)) != EOF;) written += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(written, "alpha beta gamma \n  delta e\n");
  EXPECT_STREQ(line, "  delta e");
}

}  // namespace
