/*
 * Tests the runtime's heap-string and in-place text helpers. They cover copying, replacing and
 * appending heap strings, copying and freeing string lists, and splitting on separator characters.
 * They also cover in-place edits, substring search and replacement, and comparison of numeric
 * texts. Heap and Pieces hold or collect library results so each allocation is freed, and
 * ReferenceSplit gives the expected pieces for any text and separator set. Most checks are tables
 * run in a loop, each case working on a fresh copy of its input, with the NULL cases checked
 * alongside.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "runtime/qorutils.h"

namespace {

// Owns a heap string handed out by the library.
struct Heap {
  // Released with free, so it must hold memory from the malloc family, as strdup gives.
  char *p = nullptr;
  explicit Heap(const char *text = nullptr) {
    if (text) p = strdup(text);
  }
  ~Heap() { std::free(p); }
  // NULL shows as "<null>" so a missing string compares like any other text.
  std::string str() const { return p ? p : "<null>"; }
};

// Every one of the count entries must be non-NULL.
std::vector<std::string> Pieces(char **list, int count) {
  std::vector<std::string> pieces;
  for (int i = 0; i < count; ++i) pieces.emplace_back(list[i]);
  return pieces;
}

// Reference split: every separator character ends a piece.
std::vector<std::string> ReferenceSplit(const std::string &text, const std::string &seps) {
  // Starting with one empty piece makes n separators give n+1 pieces, and an empty text gives one
  // empty piece: "a,,b" gives "a", "", "b".
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (seps.find(c) != std::string::npos)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

TEST(HeapStrings, CopyStringCopiesAndReportsANullDestination) {
  qortest::CaptureMessages capture;
  char *copy = nullptr;
  const char text[] = "steam";
  // A distinct copy is allocated and 1 returned.
  EXPECT_EQ(CopyString(&copy, text), 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, "steam");
  std::free(copy);

  // A non-NULL marker shows that a NULL source sets the destination to NULL rather than leaving
  // it.
  copy = reinterpret_cast<char *>(1);
  EXPECT_EQ(CopyString(&copy, nullptr), 1);
  EXPECT_EQ(copy, nullptr);

  // Only a NULL destination fails: it returns 0 with the captured message.
  EXPECT_EQ(CopyString(nullptr, "x"), 0);
  EXPECT_EQ(capture.err(), "CopyString error : destination string is NULL.\n");
}

TEST(HeapStrings, ResetNewStringReplacesAndFreesEvenFromItself) {
  Heap s("old");
  // The old string is replaced by a copy of the new text.
  ResetNewString(&s.p, "new value");
  EXPECT_EQ(s.str(), "new value");
  // Replacing a string with itself or a suffix of itself must take the new text before the old one
  // goes. The s.p + 4 case turns "new value" into "value".
  ResetNewString(&s.p, s.p);  // the new text is the old string
  EXPECT_EQ(s.str(), "new value");
  ResetNewString(&s.p, s.p + 4);
  EXPECT_EQ(s.str(), "value");
  ResetNewString(&s.p, nullptr);
  EXPECT_EQ(s.p, nullptr);
  // A NULL destination is ignored.
  ResetNewString(nullptr, "ignored");
}

TEST(HeapStrings, DynamicStrCatGrowsAndStartsFromNull) {
  Heap s;
  // Starting from NULL, each call grows the string, appends and returns the new string.
  EXPECT_STREQ(DynamicStrCat(&s.p, "ab"), "ab");
  EXPECT_STREQ(DynamicStrCat(&s.p, "cd"), "abcd");
  EXPECT_STREQ(DynamicStrCat(&s.p, nullptr), "abcd");
  // Appending the string to itself doubles "abcd". The grown string must still be built from the
  // old contents.
  EXPECT_STREQ(DynamicStrCat(&s.p, s.p), "abcdabcd");  // appending itself
  const std::string big(5000, 'x');
  // 8 + 5000 = 5008 characters, far past any small starting size.
  EXPECT_EQ(std::strlen(DynamicStrCat(&s.p, big.c_str())), 5008u);
}

TEST(HeapStrings, DynamicStrCmpTreatsNullAsItsOwnValue) {
  // NULL equals only NULL. NULL against a text gives 1 on either side, and two texts give 0 when
  // equal and a negative number when the first sorts first.
  EXPECT_EQ(DynamicStrCmp(nullptr, nullptr), 0);
  EXPECT_EQ(DynamicStrCmp("a", nullptr), 1);
  EXPECT_EQ(DynamicStrCmp(nullptr, "a"), 1);
  EXPECT_EQ(DynamicStrCmp("a", "a"), 0);
  EXPECT_LT(DynamicStrCmp("a", "b"), 0);
}

TEST(HeapStrings, CopyCharArrayCountsOrTerminates) {
  char a[] = "a", c[] = "c";
  char *texts[] = {a, nullptr, c, nullptr};
  char **copy = nullptr;
  // With a count, exactly that many entries are copied: texts duplicated, NULL entries kept as
  // NULL.
  EXPECT_EQ(CopyCharArray(&copy, texts, 3), copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy[0], "a");
  EXPECT_NE(copy[0], a);
  EXPECT_EQ(copy[1], nullptr);
  EXPECT_STREQ(copy[2], "c");
  FreeStringList(copy, 3);

  char *terminated[] = {a, c, nullptr};
  // With -1 the copy runs to the NULL end marker and keeps it (copy[2] is NULL), hence the 3 slots
  // freed.
  CopyCharArray(&copy, terminated, -1);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy[1], "c");
  EXPECT_EQ(copy[2], nullptr);
  FreeStringList(copy, 3);

  // copy points at the caller's own array here; count 0 overwrites it with NULL and returns NULL.
  copy = texts;
  EXPECT_EQ(CopyCharArray(&copy, texts, 0), nullptr);
  EXPECT_EQ(copy, nullptr);
  // FreeStringList accepts a NULL list.
  FreeStringList(nullptr, 4);
}

TEST(Tokens, EverySeparatorEndsAPiece) {
  struct Case {
    const char *text;
    std::vector<std::string> pieces;
  };
  // Separators are never merged: empty pieces appear between, before and after them, and count is
  // set in every case.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"", {""}},
      {"plain", {"plain"}},
  };
  for (const auto &c : cases) {
    int count = -1;
    char **list = ExtractMultipleTokens(c.text, ",", &count);
    ASSERT_NE(list, nullptr) << c.text;
    EXPECT_EQ(count, static_cast<int>(c.pieces.size())) << c.text;
    EXPECT_EQ(Pieces(list, count), c.pieces) << c.text;
    FreeStringList(list, count);
  }
}

TEST(Tokens, SeveralSeparatorsAgreeWithAReferenceSplit) {
  // Mixed separators, runs of them, and pieces of 700 and 3000 characters.
  const std::string texts[] = {
      "a,b;c", ";;", ",;,", "x;", ";x", "one, two;three", "a,;b;,c,,;;d", ";a,b,;",
      std::string(700, 'p') + ";" + std::string(3000, 'q'),  // pieces beyond 511 characters
  };
  for (const auto &text : texts) {
    int count = 0;
    char **list = ExtractMultipleTokens(text.c_str(), ",;", &count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Pieces(list, count), ReferenceSplit(text, ",;")) << text.substr(0, 40);
    FreeStringList(list, count);
  }
}

using EditFn = void (*)(char *);
// One in-place edit applied to a writable copy of input. Edits with extra arguments are wrapped
// below to fit EditFn.
struct EditCase {
  const char *name;
  EditFn edit;
  const char *input;
  const char *expected;
};

// ShiftString drops the first n characters: 2 turns "abcdef" into "cdef", 9 empties "abc", and a
// negative count changes nothing.
void Shift2(char *s) { ShiftString(s, 2); }
void Shift9(char *s) { ShiftString(s, 9); }
void ShiftNegative(char *s) { ShiftString(s, -1); }
void Lower(char *s) { LowerString(s); }
void StripWhite(char *s) {
  // StripAllWhite cuts trailing white space in place and returns the first kept character. Moving
  // that tail, terminator included, to the front lets the table compare the buffer itself.
  char *start = StripAllWhite(s);
  // NULL in gives NULL out, so the NULL loop has nothing to move.
  if (start == nullptr) return;
  std::memmove(s, start, std::strlen(start) + 1);
}

TEST(InPlaceEdits, TableOfEdits) {
  // RemoveLeadingBlanks removes spaces only, so a leading tab stays. RemoveFirstField drops the
  // first word with the blanks around it. LowerString leaves a byte outside ASCII letters as it
  // is.
  const EditCase cases[] = {
      {"shift", Shift2, "abcdef", "cdef"},
      {"shift past the end", Shift9, "abc", ""},
      {"shift by a negative count", ShiftNegative, "abc", "abc"},
      {"strip returns", StripReturn, "line\r\n\n", "line"},
      {"strip returns keeps inner ones", StripReturn, "a\nb\r", "a\nb"},
      {"leading blanks", RemoveLeadingBlanks, "   a b ", "a b "},
      {"leading blanks are spaces only", RemoveLeadingBlanks, "\t a", "\t a"},
      {"trailing blanks", RemoveTrailingBlanks, "  a b   ", "  a b"},
      {"all blanks", RemoveBlanks, " a b  c ", "abc"},
      {"merge spaces", MergeSpaces, "  a   b c  ", " a b c "},
      {"first field", RemoveFirstField, "  name   rest of line", "rest of line"},
      {"single field", RemoveFirstField, "  name  ", ""},
      {"lower", Lower, "AbC_9\xC4", "abc_9\xC4"},
      {"all white", StripWhite, " \t\v\f\r\n x y \t\n", "x y"},
      {"all white, nothing else", StripWhite, " \t\n", ""},
  };
  for (const auto &c : cases) {
    // Every edit only shortens the text, so the copy's own storage is enough.
    std::string buffer(c.input);
    c.edit(buffer.data());
    EXPECT_STREQ(buffer.c_str(), c.expected) << c.name;
  }
  // A NULL text is left alone by every edit.
  for (const auto &c : cases) c.edit(nullptr);
}

TEST(InPlaceEdits, CountsAndRanges) {
  char text[] = "a.b.c";
  // Returns how many characters were substituted.
  EXPECT_EQ(SubstituteChars(text, '.', '/'), 2);
  EXPECT_STREQ(text, "a/b/c");
  EXPECT_EQ(FindFirstNonBlank("   x"), 3);
  // -1 stands for a NULL text; otherwise it gives the index of the first non-space.
  EXPECT_EQ(FindFirstNonBlank(nullptr), -1);

  char dst[16];
  // SetString copies the inclusive range start..end: 1..3 of "abcdef" is "bcd". An end past the
  // text stops at its end, and an end before the start gives "".
  EXPECT_STREQ(SetString(dst, "abcdef", 1, 3), "bcd");
  EXPECT_STREQ(SetString(dst, "abcdef", 4, 99), "ef");
  EXPECT_STREQ(SetString(dst, "abcdef", 3, 2), "");

  char line[32] = "pump instance 3";
  // The inclusive range 0..3 ("pump") is replaced by "valve". An end before the start only
  // inserts.
  EXPECT_STREQ(InsertString(line, 0, 3, "valve"), "valve instance 3");
  EXPECT_STREQ(InsertString(line, 5, 4, "!"), "valve! instance 3");  // insertion only
  // An end past the text with an empty insertion cuts everything from index 6 on.
  EXPECT_STREQ(InsertString(line, 6, 99, ""), "valve!");

  char lower[16];
  // The name is copied in lower case; the returned pointer is at its terminator, 5 characters on.
  char *end = InsertSubmodelNameInLower(lower, "PipeA");
  EXPECT_STREQ(lower, "pipea");
  EXPECT_EQ(end, lower + 5);
}

TEST(InPlaceEdits, RemoveExtensionOnlyFromTheFileName) {
  struct Case {
    const char *input;
    int result;
    const char *expected;
  };
  // The result is the length of the removed extension without its dot (3 for "tab", 0 for a bare
  // trailing dot), or -1 when nothing is removed. Only a dot after the last '/' counts, and a
  // leading dot of a file name is not an extension.
  const Case cases[] = {
      {"dir.old/file", -1, "dir.old/file"},
      {"dir.old/file.tab", 3, "dir.old/file"},
      {"archive.tar.gz", 2, "archive.tar"},
      {".profile", -1, ".profile"},
      {"name.", 0, "name"},
      {"noext", -1, "noext"},
  };
  for (const auto &c : cases) {
    std::string buffer(c.input);
    EXPECT_EQ(RemoveExtension(buffer.data()), c.result) << c.input;
    EXPECT_STREQ(buffer.c_str(), c.expected) << c.input;
  }
}

TEST(Search, MatchFamily) {
  struct Case {
    const char *s;
    const char *pattern;
    int first, last, caseless;
  };
  // Columns: Match's first index, RevMatch's last index, MatchCase's caseless first index. An
  // empty pattern is found first at 0 and last at the text length, and a pattern longer than the
  // text is never found.
  const Case cases[] = {
      {"abcabc", "bc", 1, 4, 1},
      {"abcabc", "BC", -1, -1, 1},
      {"abc", "abcd", -1, -1, -1},
      {"abc", "", 0, 3, 0},
      {"Steam Pipe", "pipe", -1, -1, 6},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Match(c.s, c.pattern), c.first) << c.s << " / " << c.pattern;
    EXPECT_EQ(RevMatch(c.s, c.pattern), c.last) << c.s << " / " << c.pattern;
    EXPECT_EQ(MatchCase(c.s, c.pattern), c.caseless) << c.s << " / " << c.pattern;
  }
  EXPECT_EQ(Match(nullptr, "a"), -1);
  EXPECT_EQ(RevMatch("a", nullptr), -1);
  EXPECT_EQ(MatchCase(nullptr, nullptr), -1);

  // IsTextContain gives 1 and the match index, or 0 and the text's length (5 for "hello"). A NULL
  // text leaves pos untouched.
  int pos = -7;
  EXPECT_EQ(IsTextContain("hello", "ll", &pos), 1);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(IsTextContain("hello", "x", &pos), 0);
  EXPECT_EQ(pos, 5);
  pos = -7;
  EXPECT_EQ(IsTextContain(nullptr, "x", &pos), 0);
  EXPECT_EQ(pos, -7);
}

TEST(Search, ReplaceFirstOccurrence) {
  Heap s("pump instance 1 and pump instance 2");
  // Only the first occurrence is replaced, and case must match.
  EXPECT_EQ(ReplaceWordInString(&s.p, "pump", "valve"), 1);
  EXPECT_EQ(s.str(), "valve instance 1 and pump instance 2");
  EXPECT_EQ(ReplaceWordInString(&s.p, "PUMP", "x"), 0);
  EXPECT_EQ(ReplaceCaseWordInString(&s.p, "PUMP", "fan"), 1);
  EXPECT_EQ(s.str(), "valve instance 1 and fan instance 2");
  EXPECT_EQ(ReplaceWordInString(&s.p, "valve ", ""), 1);
  EXPECT_EQ(s.str(), "instance 1 and fan instance 2");

  // LocalReplaceWordInString replaces only a match starting exactly at the given index; the '2'
  // sits at index 28. A negative index replaces nothing.
  EXPECT_EQ(LocalReplaceWordInString(&s.p, "inst", "X", -1), 0);
  EXPECT_EQ(LocalReplaceWordInString(&s.p, "2", "two", 28), 1);
  EXPECT_EQ(s.str(), "instance 1 and fan instance two");
  // A pattern reaching past the end of the text is not replaced.
  EXPECT_EQ(LocalReplaceWordInString(&s.p, "two!", "x", 28), 0);
  EXPECT_EQ(s.str(), "instance 1 and fan instance two");
}

TEST(Search, CaselessReplaceHasNoLineLimit) {
  const std::string head(3000, 'a');
  // 3000 characters on each side of the marker, so the caseless replace must handle the whole
  // text.
  Heap s((head + "Marker" + std::string(3000, 'b')).c_str());
  EXPECT_EQ(ReplaceCaseWordInString(&s.p, "MARKER", "|"), 1);
  EXPECT_EQ(s.str(), head + "|" + std::string(3000, 'b'));
}

TEST(Search, IndexInArrayAndEqualValues) {
  char a[] = "a", b[] = "b";
  char *texts[] = {a, nullptr, b};
  // NULL entries are passed over; a NULL text is found nowhere.
  EXPECT_EQ(GetStringIndexInCharArray("b", texts, 3), 2);
  EXPECT_EQ(GetStringIndexInCharArray("c", texts, 3), -1);
  EXPECT_EQ(GetStringIndexInCharArray(nullptr, texts, 3), -1);

  struct Case {
    std::vector<const char *> texts;
    int expected;
  };
  // Texts are compared as numbers, so "1.5", "1.50" and "15e-1" agree. Later NULL entries are
  // skipped, and non-numeric texts never agree even when identical.
  const Case cases[] = {
      {{"1.5", "1.50", "15e-1"}, 1},
      {{"1.5", nullptr, "1.5"}, 1},
      {{"1.5", "1.6"}, 0},
      {{"1.5", "abc"}, 0},
      {{nullptr, "0"}, 1},  // a missing first value counts as 0
      {{nullptr, "1"}, 0},
      {{"x", "x"}, 0},
  };
  for (const auto &c : cases) {
    std::vector<char *> list;
    for (const char *t : c.texts) list.push_back(const_cast<char *>(t));
    EXPECT_EQ(ValuesAreTheSame(list.data(), static_cast<int>(list.size())), c.expected);
  }
  // A NULL list or a count of 0 gives 0.
  EXPECT_EQ(ValuesAreTheSame(nullptr, 3), 0);
  char one[] = "1";
  char *single[] = {one};
  EXPECT_EQ(ValuesAreTheSame(single, 0), 0);
}

}  // namespace
