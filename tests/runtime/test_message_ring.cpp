#include <string>

#include "discontinuity_fixture.h"

namespace {

using MessageRing = qortest::DiscontinuityFixture;

const char kAdvice[] =
    "\n"
    "There is probably an error in your model.\n\n"
    "IF YOU HAVE JUST ADDED A NEW SUBMODEL,\n"
    "CHECK THE DISCONTINUITY HANDLING.\n\n"
    "However, you could try the following:\n\n"
    "(i)   Restart the run as a continuation run.\n"
    "(ii)  Restart the run as a continuation run\n"
    "      with a REDUCED tolerance.\n"
    "(iii) Repeat the whole run from the beginning\n"
    "      with a REDUCED tolerance.\n\n";

// Logs message i at checking time i.
void LogNumbered(int first, int last) {
  for (int i = first; i <= last; ++i) {
    SetSimTime(i);
    const std::string text = "m" + std::to_string(i) + " at";
    FlushMessage(text.c_str());
  }
}

std::string Listing(int first, int last) {
  std::string s = "The last " + std::to_string(last - first + 1) + " discontinuity messages were:\n\n";
  for (int i = first; i <= last; ++i)
    s += "   m" + std::to_string(i) + " at " + std::to_string(i) + " s\n";
  return s;
}

TEST_F(MessageRing, TwentyOneMessagesKeepTheTwentyNewest) {
  LogNumbered(1, 21);
  PrintMessages(1);
  EXPECT_EQ(capture.err(), Listing(2, 21) + kAdvice);
}

TEST_F(MessageRing, LongRunsKeepTheNewestInOrder) {
  LogNumbered(1, 67);
  PrintMessages(0);
  EXPECT_EQ(capture.err(), Listing(48, 67) + "\n\nYour system may not have an equilibrium state.\n\n");
  // The slot order stays a rotation of all 20 slots.
  int seen = 0;
  for (int i = 0; i < QOR_DISCON_MESSAGES; ++i) seen |= 1 << Record().slotOrder[i];
  EXPECT_EQ(seen, (1 << QOR_DISCON_MESSAGES) - 1);
}

TEST_F(MessageRing, EmptyRingPrintsNothing) {
  PrintMessages(1);
  PrintLastMessage(stderr);
  EXPECT_EQ(capture.err(), "");
}

TEST_F(MessageRing, StampsUseTheGeneralFormat) {
  SetSimTime(1.25e-7);
  FlushMessage("valve instance 2 discontinuity at ");
  SetSimTime(123456789.0);
  FlushMessage("x at");
  PrintMessages(0);
  EXPECT_EQ(capture.err(),
            "The last 2 discontinuity messages were:\n\n"
            "   valve instance 2 discontinuity at  1.25e-07 s\n"
            "   x at 1.23457e+08 s\n"
            "\n\nYour system may not have an equilibrium state.\n\n");
}

TEST_F(MessageRing, PrintLastMessagePrintsTheNewestTextOnly) {
  LogNumbered(1, 3);
  PrintLastMessage(stdout);
  EXPECT_EQ(capture.out(), "m3 at");
  capture.clear();
  LogNumbered(4, 30);
  PrintLastMessage(stderr);
  EXPECT_EQ(capture.err(), "m30 at");
}

TEST_F(MessageRing, SteppingBackDropsMessagesAtOrAfterTheNewTime) {
  LogNumbered(1, 5);
  SetSimTime(6.0);  // later than every stamp: nothing dropped
  EXPECT_EQ(Record().messageCount, 5);
  SetSimTime(3.0);  // equal to a stamp: that one and the newer ones go
  EXPECT_EQ(Record().messageCount, 2);
  EXPECT_EQ(GetSimTime(), 3.0);
  // While locating, the checking evaluation proved to lie before the
  // crossing: the most recently dropped message comes back, stamp and all.
  CorrectMessageCount();
  PrintMessages(0);
  EXPECT_EQ(capture.err().substr(0, Listing(1, 3).size()), Listing(1, 3));
}

TEST_F(MessageRing, CorrectMessageCountDoesNothingOnAFullRing) {
  LogNumbered(1, 20);
  CorrectMessageCount();
  EXPECT_EQ(Record().messageCount, 20);
}

TEST_F(MessageRing, DisabledMessagesAreNeitherDroppedNorRestored) {
  LogNumbered(1, 4);
  DisableMessages();
  SetSimTime(2.0);
  EXPECT_EQ(GetSimTime(), 2.0);  // the checking time is still recorded
  EXPECT_EQ(Record().messageCount, 4);
  EnableMessages();
  SetSimTime(2.0);
  EXPECT_EQ(Record().messageCount, 1);
  DisableMessages();
  CorrectMessageCount();
  EXPECT_EQ(Record().messageCount, 1);
}

TEST_F(MessageRing, TextsLongerThanASlotAreCut) {
  const std::string fits(142, 'a');
  const std::string tooLong = std::string(142, 'b') + "overflow";
  FlushMessage(fits.c_str());
  FlushMessage(tooLong.c_str());
  PrintLastMessage(stderr);
  EXPECT_EQ(capture.err(), std::string(142, 'b'));
  EXPECT_EQ(std::string(Record().messages[Record().slotOrder[0]]), fits);
  // A long submodel name in a resdis message is cut the same way.
  capture.clear();
  SetTimeAtThisStep(1.0);
  int ires = 2, flag = 3, panicLogged = 0;
  const int entry = 2;
  const std::string name(300, 'n');
  resdis(&ires, &flag, &entry, name.c_str(), 1, &panicLogged);
  PrintLastMessage(stderr);
  EXPECT_EQ(capture.err(), std::string(142, 'n'));
}

TEST_F(MessageRing, PanicStepDownsCountOncePerEvaluationTime) {
  SetTimeAtThisStep(0.0);
  EXPECT_EQ(getredstep(), 0);
  stepdn_();  // the first request counts even at time 0
  stepdn_();
  EXPECT_EQ(GetPanicStepDowns(), 1);
  EXPECT_EQ(getredstep(), 1);
  EXPECT_EQ(getredstep(), 0);
  SetTimeAtThisStep(0.5);
  stepdn_();
  EXPECT_EQ(GetPanicStepDowns(), 2);
  SetTimeAtThisStep(0.25);  // a retry at an earlier time is not counted again
  stepdn_();
  EXPECT_EQ(GetPanicStepDowns(), 2);
  EXPECT_EQ(getredstep(), 1);
}

TEST_F(MessageRing, FirstPanicAtANegativeTimeCounts) {
  SetTimeAtThisStep(-5.0);
  stepdn_();
  EXPECT_EQ(GetPanicStepDowns(), 1);
}

}  // namespace
