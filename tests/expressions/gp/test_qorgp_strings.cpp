// Text routines of the global-parameter library: the Latin-1/UTF-8 converters,
// XML escaping, blank removal, number reading and string arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expressions/gp/qorgp_private.h"
#include "qorgp_test_support.h"

namespace {

using qorgptest::Text;

// Each case pairs an input with its expected output; what names the case in failure messages.
struct ConversionCase {
  const char *what;
  std::string input;
  std::string expected;
};

// The helper runs a converter into a fresh NULL output, checks that it returned 0, copies the
// result into a std::string and frees the output. Each case therefore leaks nothing.
std::string Convert(int (*convert)(char **, const char *), const std::string &input) {
  char *out = nullptr;
  EXPECT_EQ(convert(&out, input.c_str()), 0);
  std::string result = Text(out);
  QORGP_String_Free(&out);
  return result;
}

// Byte tables: UTF-8 encodes U+00E9 as C3 A9 and U+20AC (euro) as E2 82 AC;
// Latin-1 is the first 256 code points, one byte each.
TEST(QorgpStrings, Utf8ToLatin1KeepsLatin1AndReducesOthersToOneQuestionMark) {
  // Any character outside Latin-1, whatever its UTF-8 length, becomes exactly one '?'. Malformed
  // pieces, such as a stray continuation byte or a lead byte with nothing valid after it, are
  // dropped without a replacement.
  const std::vector<ConversionCase> cases = {
      {"e acute", "\x43\x61\x66\xC3\xA9", "\x43\x61\x66\xE9"},
      {"euro sign outside Latin-1", "\x31\xE2\x82\xAC\x32", "\x31\x3F\x32"},
      {"lone lead at the end vanishes", "\x61\xC3", "\x61"},
      {"no-break space U+00A0", "\xC2\xA0", "\xA0"},
      {"y diaeresis U+00FF", "\xC3\xBF", "\xFF"},
      {"plain ASCII unchanged", "p_in*2", "p_in*2"},
      {"stray continuation byte dropped", "a\x80z", "az"},
      {"four-byte character becomes one '?'", "a\xF0\x9F\x98\x80z", "a?z"},
      {"lead followed by ASCII: lead dropped", "\xC3z", "z"},
  };
  for (const ConversionCase &c : cases)
    EXPECT_EQ(Convert(QORGP_String_ConvertFromUTF8ToLatin1, c.input), c.expected) << c.what;
}

// Bytes 0x80 to 0x9F are the C1 controls, and they are dropped rather than encoded. All other
// bytes above ASCII become two UTF-8 bytes.
TEST(QorgpStrings, Latin1ToUtf8UsesTwoBytesAboveAsciiAndDropsC1Controls) {
  const std::vector<ConversionCase> cases = {
      {"e acute", "\xE9", "\xC3\xA9"},
      {"no-break space", "\xA0", "\xC2\xA0"},
      {"C1 control dropped", "\x85", ""},
      {"A grave U+00C0", "\xC0", "\xC3\x80"},
      {"mixed", "Caf\xE9 \xB0" "C", "Caf\xC3\xA9 \xC2\xB0" "C"},
  };
  for (const ConversionCase &c : cases)
    EXPECT_EQ(Convert(QORGP_String_ConvertFromLatin1ToUTF8, c.input), c.expected) << c.what;
}

// The loop starts at 1 because byte 0 would end the C string. It skips the C1 range, which would
// not survive the first conversion.
TEST(QorgpStrings, EveryLatin1ByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b < 0x80 || b >= 0xA0) all += static_cast<char>(b);
  const std::string utf8 = Convert(QORGP_String_ConvertFromLatin1ToUTF8, all);
  EXPECT_EQ(Convert(QORGP_String_ConvertFromUTF8ToLatin1, utf8), all);
}

// A NULL input or a NULL output address returns -1, and whatever *out held is left in place.
TEST(QorgpStrings, ConvertersRefuseNullAndLeaveTheOutputAlone) {
  char *out = nullptr;
  QORGPPrivate_String_ResetNew(&out, "kept");
  EXPECT_EQ(QORGP_String_ConvertFromUTF8ToLatin1(&out, nullptr), -1);
  EXPECT_EQ(QORGP_String_ConvertFromUTF8ToLatin1(nullptr, "x"), -1);
  EXPECT_EQ(QORGP_String_ConvertFromLatin1ToUTF8(&out, nullptr), -1);
  EXPECT_STREQ(out, "kept");
  QORGP_String_Free(&out);
  EXPECT_EQ(out, nullptr);
}

// The in-place converters replace the given string with its converted form. They return 0 for a
// NULL string and leave it NULL.
TEST(QorgpStrings, InPlaceConvertersWorkOnTheGivenString) {
  char *text = nullptr;
  QORGPPrivate_String_ResetNew(&text, "Caf\xC3\xA9");
  EXPECT_EQ(QORGPPrivate_String_ConvertFromUTF8ToLatin1(&text), 0);
  EXPECT_STREQ(text, "Caf\xE9");
  EXPECT_EQ(QORGPPrivate_String_ConvertFromLatin1ToUTF8(&text), 0);
  EXPECT_STREQ(text, "Caf\xC3\xA9");
  QORGP_String_Free(&text);
  EXPECT_EQ(QORGPPrivate_String_ConvertFromUTF8ToLatin1(&text), 0);  // NULL stays NULL
  EXPECT_EQ(text, nullptr);
}

// Ampersands must be replaced first. Otherwise the ampersands of the entities inserted for the
// other four characters would be escaped a second time. An existing entity in the input is not
// recognised and gets escaped again.
TEST(QorgpStrings, EscapeForXmlReplacesTheFiveCharactersAmpersandFirst) {
  const std::vector<ConversionCase> cases = {
      {"less-than and ampersand", "a<b &", "a&lt;b &amp;"},
      {"an entity is escaped again", "&amp;", "&amp;amp;"},
      {"quotes", "\"it's\"", "&quot;it&apos;s&quot;"},
      {"greater-than", "x>1", "x&gt;1"},
      {"nothing to escape", "2*n", "2*n"},
      {"empty", "", ""},
  };
  for (const ConversionCase &c : cases) {
    char *out = nullptr;
    ASSERT_EQ(QORGPPrivate_String_EscapeForXML(c.input.c_str(), &out), 0) << c.what;
    EXPECT_EQ(Text(out), c.expected) << c.what;
    QORGP_String_Free(&out);
  }
}

// Both routines require *out to be NULL on entry. Otherwise they return -1 without touching it,
// which rules out leaking an earlier string.
TEST(QorgpStrings, EscapeAndReplaceCharRequireAnEmptyOutput) {
  char *out = nullptr;
  QORGPPrivate_String_ResetNew(&out, "old");
  EXPECT_EQ(QORGPPrivate_String_EscapeForXML("a", &out), -1);
  EXPECT_EQ(QORGPPrivate_String_ReplaceChar(&out, "a", 'a', "b"), -1);
  EXPECT_STREQ(out, "old");
  QORGP_String_Free(&out);

  // Each blank becomes the whole two-character replacement text, so "a b c" becomes "a__b__c".
  EXPECT_EQ(QORGPPrivate_String_ReplaceChar(&out, "a b c", ' ', "__"), 0);
  EXPECT_STREQ(out, "a__b__c");
  QORGP_String_Free(&out);
}

// A NULL text returns -1 and never allocates an output.
TEST(QorgpStrings, NullTextLeavesTheOutputAsItWas) {
  char *out = nullptr;
  QORGPPrivate_String_ResetNew(&out, "before");
  EXPECT_EQ(QORGPPrivate_String_RemoveSpace(nullptr, &out), -1);
  EXPECT_EQ(QORGPPrivate_String_EscapeForXML(nullptr, &out), -1);
  EXPECT_STREQ(out, "before");
  QORGP_String_Free(&out);
  EXPECT_EQ(QORGPPrivate_String_ReplaceChar(&out, nullptr, 'a', "b"), -1);
  EXPECT_EQ(out, nullptr);
}

// Only the blank character is removed, so the tab survives.
TEST(QorgpStrings, RemoveSpaceDropsBlanksOnly) {
  char *out = nullptr;
  EXPECT_EQ(QORGPPrivate_String_RemoveSpace(" 2 * n\t+ 1 ", &out), 0);
  EXPECT_STREQ(out, "2*n\t+1");
  QORGP_String_Free(&out);
}

// The text is changed in place and the return value counts the replacements, so a second pass
// finds none.
TEST(QorgpStrings, SubstituteCharsCountsItsReplacements) {
  char text[] = "Inlet_pressure_in";
  EXPECT_EQ(QORGPPrivate_String_SubstituteChars(text, '_', ' '), 2);
  EXPECT_STREQ(text, "Inlet pressure in");
  EXPECT_EQ(QORGPPrivate_String_SubstituteChars(text, '_', ' '), 0);
}

// The number readers return 0 even when nothing could be read, and then they keep the old target.
// A readable prefix is enough ("42x" gives 42). Only a NULL text returns -1.
TEST(QorgpStrings, NumberReadersLeaveTheTargetWhenTheTextDoesNotRead) {
  double d = 7.5;
  EXPECT_EQ(QORGPPrivate_String_ToDouble("1e6", &d), 0);
  EXPECT_DOUBLE_EQ(d, 1e6);
  EXPECT_EQ(QORGPPrivate_String_ToDouble("abc", &d), 0);
  EXPECT_DOUBLE_EQ(d, 1e6);
  EXPECT_EQ(QORGPPrivate_String_ToDouble(nullptr, &d), -1);

  int i = 3;
  EXPECT_EQ(QORGPPrivate_String_ToInt("42x", &i), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(QORGPPrivate_String_ToInt("x", &i), 0);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(QORGPPrivate_String_ToInt(nullptr, &i), -1);

  unsigned long u = 9;
  EXPECT_EQ(QORGPPrivate_String_ToUnsignedLong("123", &u), 0);
  EXPECT_EQ(u, 123ul);
  EXPECT_EQ(QORGPPrivate_String_ToUnsignedLong(nullptr, &u), -1);
}

// Append grows the array and returns the new count. A NULL string or a NULL array address returns
// -1. Copy makes separate strings and returns the count; a count of 0 or a NULL source returns 0
// and leaves the target NULL. Free sets the pointer to NULL, so a second call does nothing.
TEST(QorgpStrings, StringListAppendCopyAndFree) {
  char **list = nullptr;
  EXPECT_EQ(QORGPPrivate_StringList_Append(&list, 0, "off"), 1);
  EXPECT_EQ(QORGPPrivate_StringList_Append(&list, 1, "on"), 2);
  EXPECT_EQ(QORGPPrivate_StringList_Append(&list, 2, nullptr), -1);
  EXPECT_EQ(QORGPPrivate_StringList_Append(nullptr, 0, "x"), -1);

  char **copy = nullptr;
  EXPECT_EQ(QORGPPrivate_StringList_Copy(&copy, list, 2), 2);
  EXPECT_NE(copy[0], list[0]);
  EXPECT_STREQ(copy[0], "off");
  EXPECT_STREQ(copy[1], "on");
  char **none = nullptr;
  EXPECT_EQ(QORGPPrivate_StringList_Copy(&none, list, 0), 0);
  EXPECT_EQ(QORGPPrivate_StringList_Copy(&none, nullptr, 2), 0);
  EXPECT_EQ(none, nullptr);

  QORGP_StringList_Free(&list, 2);
  EXPECT_EQ(list, nullptr);
  QORGP_StringList_Free(&copy, 2);
  QORGP_StringList_Free(&copy, 2);  // already freed: nothing happens
}

}  // namespace
