// The ring of the latest discontinuity messages and the panic step-down
// requests of the discontinuity record.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/discontinuities/discontinuity.h"
#include "runtime/discontinuities/discontinuity_record.h"
#include "runtime/messages.h"

namespace {

constexpr int kRing = QOR_DISCON_MESSAGES;
constexpr size_t kMaxText = QOR_DISCON_MESSAGE_SIZE - 1;

// Position counts from the oldest visible message (0) to the newest; slotOrder maps a position to
// the physical slot that holds its text.
const char *TextAt(const DiscontinuityHandling &d, int position) {
  return d.messages[d.slotOrder[position]];
}

}  // namespace

namespace qor {

void LogDiscontinuityMessage(const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A null buffer of size 0 only measures the formatted length. The copy is needed because args is
  // consumed again by the second vsnprintf.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative n (a formatting error) leaves the text empty. Otherwise the buffer gets n
  // characters plus the terminator that std::string keeps past size().
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  FlushMessage(text.c_str());
}

}  // namespace qor

extern "C" {

void FlushMessage(const char *text) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (d.messageCount < kRing) {
    ++d.messageCount;
  } else {
    // Ring full: everything moves one position towards the oldest, and the
    // slot that held the oldest message serves the newest.
    for (int i = 0; i < kRing - 1; ++i) {
      d.slotOrder[i] = d.slotOrder[i + 1];
      d.messageStamps[i] = d.messageStamps[i + 1];
    }
    // After the shift the last two positions hold the same slot, so the last one takes the next
    // slot after it, wrapping. Example with kRing 3 and slotOrder [0,1,2]: the shift gives
    // [1,2,2], and (2+1)%3 makes it [1,2,0], so slot 0 takes the newest text.
    d.slotOrder[kRing - 1] = (d.slotOrder[kRing - 1] + 1) % kRing;
  }
  const int newest = d.messageCount - 1;
  char *slot = d.messages[d.slotOrder[newest]];
  // A longer text is cut to what its slot holds.
  const size_t length = text == nullptr ? 0 : strnlen(text, kMaxText);
  if (length > 0) std::memcpy(slot, text, length);
  slot[length] = '\0';
  // The stamp is the time from the last SetSimTime. SetSimTime later compares against it to drop
  // messages.
  d.messageStamps[newest] = d.checkingTime;
}

void SetSimTime(double t) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  d.checkingTime = t;
  if (d.messagesDisabled) return;
  // The integrator stepped back to t: what was logged at or after t is void.
  for (int i = 0; i < d.messageCount; ++i) {
    if (d.messageStamps[i] >= t) {
      d.messageCount = i;
      break;
    }
  }
}

double GetSimTime(void) { return qor::CurrentDiscontinuities().checkingTime; }

void CorrectMessageCount(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (d.messagesDisabled) return;
  // This makes the next position visible again, with whatever text and stamp are still stored
  // there, up to the ring size.
  if (d.messageCount < kRing) ++d.messageCount;
}

void DisableMessages(void) { qor::CurrentDiscontinuities().messagesDisabled = 1; }

void EnableMessages(void) { qor::CurrentDiscontinuities().messagesDisabled = 0; }

void PrintMessages(int modelError) {
  const DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (d.messageCount < 1) return;
  qorfprintf(stderr, "The last %d discontinuity messages were:\n\n", d.messageCount);
  for (int i = 0; i < d.messageCount; ++i)
    qorfprintf(stderr, "   %s %g s\n", TextAt(d, i), d.messageStamps[i]);
  // With modelError 0 only the equilibrium note follows the list.
  if (modelError == 0) {
    qorfprintf(stderr, "\n\nYour system may not have an equilibrium state.\n\n");
    return;
  }
  static const char *const kAdvice[] = {
      "\n",
      "There is probably an error in your model.\n\n",
      "IF YOU HAVE JUST ADDED A NEW SUBMODEL,\n",
      "CHECK THE DISCONTINUITY HANDLING.\n\n",
      "However, you could try the following:\n\n",
      "(i)   Restart the run as a continuation run.\n",
      "(ii)  Restart the run as a continuation run\n",
      "      with a REDUCED tolerance.\n",
      "(iii) Repeat the whole run from the beginning\n",
      "      with a REDUCED tolerance.\n\n",
  };
  for (const char *line : kAdvice) qorfprintf(stderr, "%s", line);
}

void PrintLastMessage(FILE *stream) {
  const DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  if (d.messageCount < 1) return;
  // Only the newest text is printed, without its stamp or a newline.
  qorfprintf(stream, "%s", TextAt(d, d.messageCount - 1));
}

void stepdn_(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // The request is always raised, even when the count below does not grow.
  d.panicRequest = 1;
  const double t = d.timeAtThisStep;
  // Repeated requests at one evaluation time count once.
  if (d.firstPanic == 1 || t > d.lastPanicTime) {
    ++d.panicCount;
    d.firstPanic = 0;
    d.lastPanicTime = t;
  }
}

int getredstep(void) {
  DiscontinuityHandling &d = qor::CurrentDiscontinuities();
  // Reading the request clears it, so each request is reported once.
  if (d.panicRequest == 0) return 0;
  d.panicRequest = 0;
  return 1;
}

int GetPanicStepDowns(void) { return qor::CurrentDiscontinuities().panicCount; }

}  // extern "C"
