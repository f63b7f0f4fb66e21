/*
 * Tests the path string helpers in qorutils: splitting a path into base and directory, normalising
 * a directory in place, expanding "$NAME" and "%NAME%" variables and circuit-name markers, and
 * quoting block-diagram paths. Helpers that allocate their result go through Take, which frees it.
 * The environment fixture pins HOME to "/u" and removes NOPE so that expansions give fixed text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "runtime/qorutils.h"

namespace {

// Copies a heap result and frees it; "<null>" marks a call that allocated nothing.
std::string Take(char *heap) {
  std::string text = heap ? heap : "<null>";
  std::free(heap);
  return text;
}

TEST(PathNames, BaseAndDirectory) {
  struct Case {
    const char *path;
    const char *base;
    const char *dir;
  };
  const Case cases[] = {
      {"a/b/c", "c", "a/b"},
      {"file.tab", "file.tab", "."},
      {"dir/", "", "dir"},
      {"/abs/x", "x", "/abs"},
      {"", "", "."},
  };
  for (const auto &c : cases) {
    // Two bytes more than the path, because the directory of "" is ".", which needs two bytes with
    // its terminator where the empty input needs one.
    std::vector<char> buffer(std::strlen(c.path) + 2);
    // Base and directory are written in turn into one buffer; each is compared before the next
    // call overwrites it.
    EXPECT_STREQ(StripPathName(c.path, buffer.data()), c.base) << c.path;
    EXPECT_STREQ(GetDirPath(c.path, buffer.data()), c.dir) << c.path;
  }
  // The destination may be the path itself.
  char inPlace[] = "x/y/z.tab";
  EXPECT_STREQ(StripPathName(inPlace, inPlace), "z.tab");
}

TEST(PathNames, CorrectDirectoryNormalises) {
  struct Case {
    const char *input;
    const char *expected;
  };
  // The rules: repeated slashes collapse, "." parts vanish, and ".." cancels the name before it. A
  // ".." that has no name before it is kept. A trailing slash goes, but a lone root stays "/".
  const Case cases[] = {
      {"a//b///c", "a/b/c"},
      {"a/./b/./././c", "a/b/c"},
      {"a/b/../c", "a/c"},
      {"a/b/c/../../d", "a/d"},
      {"/a/../b", "/b"},
      {"a/b/..", "a"},
      {"/../x", "/../x"},      // nothing above the root to cancel
      {"../../x", "../../x"},  // ".." cannot cancel ".."
      {"a/../../x", "../x"},
      {"a/..x/y", "a/..x/y"},  // "..x" is a name, not the parent
      {"a/b/.", "a/b"},
      {"a/.hidden", "a/.hidden"},
      {"dir/", "dir"},
      {"/", "/"},
      {"/.", "/"},
  };
  for (const auto &c : cases) {
    std::string buffer(c.input);
    // Works in place on the string's own buffer, which is never longer than the input.
    CorrectDirectory(buffer.data());
    EXPECT_STREQ(buffer.c_str(), c.expected) << c.input;
  }
}

struct EnvFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  void SetUp() override {
    setenv("HOME", "/u", 1);
    unsetenv("NOPE");
  }
};

TEST_F(EnvFixture, CheckEnvVarExpandsBothForms) {
  struct Case {
    const char *path;
    const char *expected;
  };
  const Case cases[] = {
      {"$HOME/x", "/u/x"},
      {"%HOME%/x", "/u/x"},
      {"$HOME", "/u"},
      {"$HOME\\x\\y", "/u\\x\\y"},
      {"$HOME\\x/y", "/u\\x/y"},  // mixed separators: the name ends at the first
      {"%HOME%\\x", "/u\\x"},
  };
  for (const auto &c : cases) {
    // A non-null marker shows whether the call writes the output; it is never dereferenced, and
    // failures are expected to reset it to null.
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(CheckEnvVar(c.path, &out), 1) << c.path;
    EXPECT_EQ(Take(out), c.expected) << c.path;
  }
  EXPECT_EQ(capture.err(), "");
}

TEST_F(EnvFixture, CheckEnvVarLeavesPlainPathsAlone) {
  char *out = reinterpret_cast<char *>(1);
  EXPECT_EQ(CheckEnvVar("data/x", &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(capture.out(), "");
}

TEST_F(EnvFixture, CheckEnvVarNamesAnUnknownVariable) {
  struct Case {
    const char *path;
    const char *name;
  };
  const Case cases[] = {
      {"$NOPE/x", "NOPE"},
      {"%HOME%", "HOME%"},  // without a separator the closing '%' stays in the name
  };
  for (const auto &c : cases) {
    capture.clear();
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(CheckEnvVar(c.path, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(capture.err(), std::string("Cannot interpret path of file ") + c.path + ". " +
                                 c.name + " is not a known environment variable.\n");
  }
}

TEST_F(EnvFixture, CheckEnvVarRefusesOverlongPaths) {
  // Exactly 512 characters: the 6 of "$HOME/" plus 506 letters. It is accepted and expands to
  // "/u/" plus 506.
  const std::string fits = "$HOME/" + std::string(512 - 6, 'a');
  char *out = nullptr;
  EXPECT_EQ(CheckEnvVar(fits.c_str(), &out), 1);
  EXPECT_EQ(Take(out), "/u/" + std::string(506, 'a'));

  // A long value is fine: only the path as written is limited.
  const std::string longValue(5000, 'v');
  setenv("LONG", longValue.c_str(), 1);
  EXPECT_EQ(CheckEnvVar("$LONG/f", &out), 1);
  EXPECT_EQ(Take(out), longValue + "/f");
  EXPECT_EQ(capture.err(), "");

  // A single extra character, 513 in all, is refused with the two-line message and a null output.
  const std::string tooLong = fits + "a";
  EXPECT_EQ(CheckEnvVar(tooLong.c_str(), &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(capture.err(), "Filename '" + tooLong +
                               "' too long (exceeds 512 characters).\n"
                               "Unable to interpret environment variable.\n");
}

TEST_F(EnvFixture, ExpandEnvVarInPlace) {
  // The buffer holds QOR_MAX_PATH_LENGTH characters plus the terminator; expansion overwrites it
  // only on success.
  char path[QOR_MAX_PATH_LENGTH + 1] = "$HOME/x";
  EXPECT_EQ(ExpandEnvVar(path), 1);
  EXPECT_STREQ(path, "/u/x");

  std::strcpy(path, "$NOPE/x");
  // An unknown variable returns 0 and leaves the text as written.
  EXPECT_EQ(ExpandEnvVar(path), 0);
  EXPECT_STREQ(path, "$NOPE/x");

  std::strcpy(path, "plain/x");
  EXPECT_EQ(ExpandEnvVar(path), 0);

  // A value that would overrun the buffer is refused.
  setenv("LONG", std::string(600, 'v').c_str(), 1);
  std::strcpy(path, "$LONG/x");
  // A 600-character value plus "/x" would not fit, so the call returns 0 and the buffer is
  // untouched.
  EXPECT_EQ(ExpandEnvVar(path), 0);
  EXPECT_STREQ(path, "$LONG/x");
}

struct CircuitFixture : ::testing::Test {
  GlobalSystem *system = nullptr;
  void SetUp() override {
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    // Each case expands markers against the circuit path "dir/quentorix_".
    ConstructFileNames(system, "dir/quentorix_", nullptr);
  }
  void TearDown() override {
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
};

TEST_F(CircuitFixture, CircuitMarkersExpand) {
  struct Case {
    const char *text;
    int result;
    const char *expected;
  };
  // The markers expand without the circuit's trailing underscore ("quentorix", "dir/quentorix").
  // The full-name marker is expanded only at the start of the text.
  const Case cases[] = {
      {"${circuit_name}.tab", 1, "quentorix.tab"},
      {"${full_circuit_name}.tab", 1, "dir/quentorix.tab"},
      {"tables/${circuit_name}_v2.tab", 1, "tables/quentorix_v2.tab"},
      {"x/${full_circuit_name}.tab", 0, "<null>"},  // the full marker only at the start
      {"data.tab", 0, "<null>"},
  };
  for (const auto &c : cases) {
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(CheckCircuitName(c.text, &out), c.result) << c.text;
    EXPECT_EQ(Take(out), c.expected) << c.text;
  }
}

TEST(BlockDiagramPath, LineFeedsBecomeCharTen) {
  // The path is wrapped as "['...']", and each line feed becomes "' char(10) '".
  EXPECT_EQ(Take(cleanBlockDiagramPath("a\nb")), "['a' char(10) 'b']");
  EXPECT_EQ(Take(cleanBlockDiagramPath("")), "['']");
  std::string text, expected = "['";
  // 52 "x\n" pairs: only the first 50 line feeds are converted, and the last two stay as raw line
  // feeds inside the quotes.
  for (int i = 0; i < 52; ++i) {
    text += "x\n";
    expected += (i < 50) ? "x' char(10) '" : "x\n";
  }
  EXPECT_EQ(Take(cleanBlockDiagramPath(text.c_str())), expected + "']");
}

}  // namespace
