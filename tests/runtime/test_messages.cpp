/*
 * Checks the printing entry points and the alias table that rewrites "NAME instance N" in printed
 * text. Each test starts from a new global system with the capture cleared. It registers aliases
 * through blacklistsub_ by way of Alias, prints through qorfprintf and its siblings, and compares
 * what reached stdout and stderr. TearDown frees the alias table before deleting the system, so no
 * alias carries over into the next test. The cases show that a rewrite needs a matching name and
 * instance, that the first alias for a pair is kept, and that alias text is copied literally.
 */
#include <gtest/gtest.h>

#include <string>

#include "../support/capture.h"
#include "runtime/qorutils.h"

namespace {

struct MessagesFixture : ::testing::Test {
  qortest::CaptureMessages capture;
  GlobalSystem *system = nullptr;
  void SetUp() override {
    system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
    capture.clear();
  }
  void TearDown() override {
    FreeAllBL();
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
  // blacklistsub_ takes both instances by address, so the by-value parameters supply addresses
  // that stay valid for the call.
  void Alias(const char *aliasName, int aliasInstance, const char *name, int instance) {
    blacklistsub_(aliasName, &aliasInstance, name, &instance);
  }
};

TEST_F(MessagesFixture, EveryEntryPointReachesThePrintFunction) {
  // Each call returns 2, the number of characters its expanded format prints; qorprintf and
  // qormessage reach stdout and the other two reach stderr.
  EXPECT_EQ(qorfprintf(stderr, "e%d", 1), 2);
  EXPECT_EQ(qorprintf("o%d", 2), 2);
  EXPECT_EQ(qormessage("m%s", "x"), 2);
  EXPECT_EQ(qorwarning("w%c", 'y'), 2);
  EXPECT_EQ(capture.out(), "o2mx");
  EXPECT_EQ(capture.err(), "e1wy");
}

TEST_F(MessagesFixture, NoPrintFunctionMeansSilence) {
  // With no print function installed, every entry point returns 0 and neither stream receives
  // anything.
  qorInstallFprintf(nullptr);
  EXPECT_EQ(qorfprintf(stderr, "lost %d", 1), 0);
  EXPECT_EQ(qorprintf("lost"), 0);
  EXPECT_EQ(qorwarning("lost"), 0);
  EXPECT_EQ(capture.err(), "");
  EXPECT_EQ(capture.out(), "");
}

TEST_F(MessagesFixture, EmptyTablePrintsInstanceMessagesUnchanged) {
  // No alias is registered yet, so the instance message passes through unchanged.
  qorfprintf(stderr, "\nWarning in %s instance %d.\n", "PIPE", 3);
  EXPECT_EQ(capture.err(), "\nWarning in PIPE instance 3.\n");
}

struct AliasCase {
  const char *format;
  const char *name;  // argument for a "%s" word, or nullptr
  int instance;
  const char *expected;
};

TEST_F(MessagesFixture, AliasesRewriteTheInstanceName) {
  Alias("VALVE", 1, "PIPE", 3);
  Alias("S2", 2, "S1", 1);
  Alias("S3", 5, "S2", 2);
  // PIPE 4 has no entry and is kept; S1 1 maps to S2 2, which maps on to S3 5, so the rewrite
  // follows the chain to its end. The name can come from a %s argument or be written into the
  // format itself.
  const AliasCase cases[] = {
      {"\nWarning in %s instance %d.\n", "PIPE", 3, "\nWarning in VALVE instance 1.\n"},
      {"\nWarning in %s instance %d.\n", "PIPE", 4, "\nWarning in PIPE instance 4.\n"},
      {"Error in %s instance %d\n", "S1", 1, "Error in S3 instance 5\n"},  // chain
      {"\nPIPE instance %d failed\n", nullptr, 3, "\nVALVE instance 1 failed\n"},
      {"in PIPE instance %d", nullptr, 3, "in VALVE instance 1"},
  };
  for (const auto &c : cases) {
    capture.clear();
    if (c.name) qorfprintf(stderr, c.format, c.name, c.instance);
    else qorfprintf(stderr, c.format, c.instance);
    EXPECT_EQ(capture.err(), c.expected) << c.format;
  }
}

TEST_F(MessagesFixture, DirectiveBeforeTheNameLeavesTheMessageAlone) {
  Alias("VALVE", 1, "PIPE", 3);
  // The %g directive comes before the name, so the message is printed as is even though PIPE 3 has
  // an alias.
  qorfprintf(stderr, "t=%g: %s instance %d\n", 1.5, "PIPE", 3);
  EXPECT_EQ(capture.err(), "t=1.5: PIPE instance 3\n");
}

TEST_F(MessagesFixture, FirstAliasWinsAndFreeAtEndEmptiesTheTable) {
  Alias("VALVE", 1, "PIPE", 3);
  Alias("OTHER", 9, "PIPE", 3);  // already aliased: ignored
  // Lookup is case-sensitive, so "pipe" finds nothing, and QorCallAtEnd(0) empties the table.
  EXPECT_STREQ(FindBL("PIPE", 3)->aliasName, "VALVE");
  EXPECT_EQ(FindBL("pipe", 3), nullptr);
  QorCallAtEnd(0);
  EXPECT_EQ(FindBL("PIPE", 3), nullptr);
}

TEST_F(MessagesFixture, AliasNamesArePrintedLiterally) {
  Alias("A%dB", 1, "PIPE", 3);
  Alias("%s%n%s", 2, "PIPE", 4);
  // Alias names that hold % directives come out exactly as written and are never expanded as a
  // format.
  qorfprintf(stderr, "\nWarning in %s instance %d.\n", "PIPE", 3);
  qorfprintf(stderr, "%s instance %d.", "PIPE", 4);
  EXPECT_EQ(capture.err(), "\nWarning in A%dB instance 1.\n%s%n%s instance 2.");
}

TEST_F(MessagesFixture, LongNamesAreNotCut) {
  const std::string longName(300, 'n');
  // A 300-character alias is printed in full.
  Alias(longName.c_str(), 1, "PIPE", 3);
  qorfprintf(stderr, "%s instance %d", "PIPE", 3);
  EXPECT_EQ(capture.err(), longName + " instance 1");
}

}  // namespace
