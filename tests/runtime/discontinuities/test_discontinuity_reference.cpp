// An independent model of the discontinuity record, written straight from the
// protocol's rules, driven side by side with the library through random call
// sequences. Times come from a coarse grid so that ties are frequent.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <deque>
#include <limits>
#include <random>
#include <string>

#include "../discontinuity_fixture.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Message {
  std::string text;
  double stamp;
};

// Every field Compare checks has a twin here; tlast, tnow, checking, sharp, dropped, disabled,
// firstPanic and lastPanic only steer the model and are never compared.
struct ReferenceRecord {
  int sampleMode = 0;
  double nextSample = 0;
  int oldFlag = 0, newFlag = 0;
  bool timeMark = false, smoothMark = false;
  int sharp = 1, inputsChanged = 0, smoothEnabled = 1;
  double timeEvent = 0, smoothEvent = 0, future = 0, tlast = 0, tnow = 0, checking = 0;
  std::deque<Message> ring;    // oldest first
  std::deque<Message> dropped; // most recently dropped first, while nothing new was logged
  int disabled = 0, panicRequest = 0, panicCount = 0, firstPanic = 1;
  double lastPanic = 0;

  // Only an evaluation entered with flag 2 counts as checking, and Distim, Sdistim and Disloc do
  // nothing outside one.
  bool Checking() const { return oldFlag == 2; }

  void Log(const std::string &text) {
    dropped.clear();  // a new message reuses the slots of dropped ones
    // A message is stamped with the simulation time last given to SetSim, not with the step times;
    // past 20 messages the oldest is discarded.
    ring.push_back({text, checking});
    if (ring.size() > 20) ring.pop_front();
  }
  void SetSim(double t) {
    checking = t;
    if (disabled) return;
    while (!ring.empty()) {
      // Find the first position stamped at or after t; everything from there
      // on goes.
      size_t i = 0;
      while (i < ring.size() && ring[i].stamp < t) ++i;
      // When nothing is stamped at or after t the ring stays as it is; every path breaks, so the
      // loop body runs at most once.
      if (i == ring.size()) break;
      std::deque<Message> removed(ring.begin() + static_cast<long>(i), ring.end());
      ring.erase(ring.begin() + static_cast<long>(i), ring.end());
      // Pushing the removed messages onto the front in reverse keeps their order ahead of older
      // dropped ones, so Correct restores the earliest of the latest removal first; e.g. removing
      // a, b, c onto dropped d gives a, b, c, d.
      for (auto it = removed.rbegin(); it != removed.rend(); ++it) dropped.push_front(*it);
      break;
    }
  }
  void Correct() {
    // Restores one dropped message per call to the ring's end, and only while logging is on and
    // the ring has room.
    if (disabled || ring.size() >= 20 || dropped.empty()) return;
    ring.push_back(dropped.front());
    dropped.pop_front();
  }
  void Distim(double t) {
    if (!Checking()) return;
    // There are three windows: after tnow only the future event can fall; in (tlast, tnow] the
    // step's event is declared; at or before tlast, and for a NaN, whose comparisons are all
    // false, nothing happens.
    if (t > tnow) {
      future = std::min(future, t);
    } else if (t > tlast) {
      // A time event replaces a smooth one at the smooth event's time or earlier, so a tie goes to
      // the time event; a later time event leaves the smooth event and flag 8 untouched.
      if (smoothMark) {
        if (t <= smoothEvent) {
          smoothMark = false;
          timeMark = true;
          timeEvent = t;
          newFlag = 6;
        }
      } else if (timeMark) {
        timeEvent = std::min(timeEvent, t);
        newFlag = 6;
      } else {
        timeMark = true;
        timeEvent = t;
        newFlag = 6;
      }
    }
  }
  void Sdistim(double t) {
    if (!Checking()) return;
    // Changed inputs override the argument: the event is the smallest double above tlast, e.g. 1.0
    // + 2^-52 for tlast 1.0.
    if (inputsChanged) {
      Distim(std::nextafter(tlast, kInf));
    } else if (sharp == 1) {
      Distim(t);
    } else if (smoothEnabled == 1) {
      if (t > tnow) {
        future = std::min(future, t);
      } else if (t > tlast) {
        if (timeMark) {
          // Only a strictly earlier smooth event displaces a time event, which mirrors Distim's
          // tie rule.
          if (t < timeEvent) {
            timeMark = false;
            smoothMark = true;
            smoothEvent = t;
            newFlag = 8;
          }
        } else if (smoothMark) {
          smoothEvent = std::min(smoothEvent, t);
          newFlag = 8;
        } else {
          smoothMark = true;
          smoothEvent = t;
          newFlag = 8;
        }
      }
    }
  }
  int Disloc(bool cond, bool restart) {
    if (!Checking() || !cond) return 0;
    // Flag 2 becomes 3 (reported, returns 1) or 4 (restart asked, returns 0); a later call without
    // restart turns 4 into 3. From 3 or any other flag, the call returns 0.
    if (newFlag == 2) {
      newFlag = restart ? 4 : 3;
      return restart ? 0 : 1;
    }
    if (newFlag == 4 && !restart) {
      newFlag = 3;
      return 1;
    }
    return 0;
  }
  void Stepdn() {
    panicRequest = 1;
    // Repeated requests at the same or an earlier tnow count once: panicCount rises on the first
    // request and afterwards only when tnow has passed the last counted one.
    if (firstPanic || tnow > lastPanic) {
      ++panicCount;
      firstPanic = 0;
      lastPanic = tnow;
    }
  }
  // One submodel call of an evaluation: returns the merged flag.
  void Resdis(int &ires, int &flag, int entry, int &panicLogged, const std::string &name) {
    // The first panic request seen in an evaluation logs once and skips the merge; later calls in
    // that evaluation do nothing at all.
    if (panicRequest && !panicLogged) {
      panicLogged = 1;
      if (!disabled) Log(name + " request for panic step reduction at ");
      return;
    }
    if (panicLogged) return;
    // Flags 0, 1 and 2 log nothing and leave ires and flag as they are.
    if (flag <= 2) return;
    if (!disabled) {
      if (flag == 6 || flag == 8) {
        Log(inputsChanged ? std::string("User triggered discontinuity at ")
                          : name + " discontinuity at ");
        double x = flag == 6 ? timeEvent : smoothEvent;
        // The stamp sits two doubles below the event time, so a later SetSim at the event time
        // keeps the message.
        x = std::nextafter(std::nextafter(x, -kInf), -kInf);
        ring.back().stamp = x;
      } else {
        Log(name + " discontinuity at ");
      }
    }
    // The rules in their order; the first whose value matches decides.
    struct Rule { int v; std::initializer_list<int> keeps; };
    // Each rule lets flag v overwrite ires unless ires already holds one of keeps; e.g. ires 6
    // with flag 3 stays 6, and ires 2 with flag 4 becomes 4. Flag 7 matches no rule and leaves
    // ires alone.
    static const Rule kRules[] = {{3, {6, 8}}, {4, {3, 5, 6, 8}}, {5, {3}}, {6, {}}, {8, {}}};
    for (const Rule &rule : kRules) {
      if (rule.v != flag) continue;
      if (std::find(rule.keeps.begin(), rule.keeps.end(), ires) == rule.keeps.end()) ires = flag;
      break;
    }
    // After a merge the submodel's flag goes back to the evaluation's entry flag, ready for the
    // next submodel.
    flag = entry;
  }
};

struct DiscontinuityReference : qortest::DiscontinuityFixture {
  ReferenceRecord ref;

  // Because these are ASSERTs, the first mismatch ends only Compare; the test body checks
  // HasFatalFailure to stop the run.
  void Compare(int step) {
    const DiscontinuityHandling &d = Record();
    SCOPED_TRACE("after call " + std::to_string(step));
    ASSERT_EQ(d.oldFlag, ref.oldFlag);
    ASSERT_EQ(d.newFlag, ref.newFlag);
    ASSERT_EQ(d.timeEventDeclared, ref.timeMark ? 1 : 0);
    ASSERT_EQ(d.smoothEventDeclared, ref.smoothMark ? 1 : 0);
    // Event times are compared only while their mark is set, because the model leaves them
    // unchanged when a mark clears.
    if (ref.timeMark) {
      ASSERT_EQ(d.timeEventTime, ref.timeEvent);
    }
    if (ref.smoothMark) {
      ASSERT_EQ(d.smoothEventTime, ref.smoothEvent);
    }
    ASSERT_EQ(d.futureEventTime, ref.future);
    ASSERT_EQ(d.nextSampleTime, ref.nextSample);
    ASSERT_EQ(d.sampleMode, ref.sampleMode);
    ASSERT_EQ(d.inputsChanged, ref.inputsChanged);
    ASSERT_EQ(d.smoothEventsEnabled, ref.smoothEnabled);
    ASSERT_EQ(d.panicRequest, ref.panicRequest);
    ASSERT_EQ(d.panicCount, ref.panicCount);
    ASSERT_EQ(d.messageCount, static_cast<int>(ref.ring.size()));
    for (int i = 0; i < d.messageCount; ++i) {
      // Message texts are reached through slotOrder, while stamps are read by position; both must
      // follow the ring's oldest-first order.
      ASSERT_EQ(std::string(d.messages[d.slotOrder[i]]), ref.ring[static_cast<size_t>(i)].text) << i;
      ASSERT_EQ(d.messageStamps[i], ref.ring[static_cast<size_t>(i)].stamp) << i;
    }
  }
};

TEST_F(DiscontinuityReference, RandomCallSequencesAgree) {
  system->firstCall = 0;  // past the first evaluation, so samples are requested
  std::mt19937 rng(7);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Times are the twelve multiples of 0.5 from 0 to 5.5, all below the final time 100, so events,
  // steps and samples often coincide.
  const auto gridTime = [&] { return 0.5 * pick(12); };

  // Both records begin where the integrator begins: an accepted start at 0.
  SetTimeAtLastStep(0);
  SetTimeAtThisStep(0);
  ref.tlast = 0;
  ref.future = 100;  // the final time
  ref.nextSample = kInf;

  // How often the sequence reached the paths that matter, so that a change of
  // the generator cannot quietly stop exercising them.
  int merged6 = 0, merged8 = 0, fullRing = 0, restored = 0, panicLogs = 0;
  // ires is the evaluation's merged result, entry its starting flag and flag the current
  // submodel's flag; they carry over between iterations as an integrator's locals would.
  int ires = 2, entry = 2, flag = 2, panicLogged = 0;
  Evaluation(2);
  ref.oldFlag = ref.newFlag = 2;
  for (int step = 0; step < 20000; ++step) {
    // Each operation's weight is the number of cases that share it, so new evaluations, sdistim_
    // and submodel returns each get two of the 19.
    const int op = pick(19);
    const double t = gridTime();
    const bool cond = pick(3) != 0, restart = pick(2) != 0;
    try {
    switch (op) {
      case 0:
        SetTimeAtLastStep(t);
        ref.tlast = t;
        ref.timeMark = ref.smoothMark = false;
        ref.future = 100;
        ref.smoothEnabled = 1;
        break;
      case 1:
      case 2: {  // a new evaluation with a chosen flag
        // Checking evaluations are drawn three times in five; only they move the simulation time,
        // and only half the time, which drops logged messages stamped at or after it.
        const int flags[] = {0, 1, 2, 2, 2};
        entry = flags[pick(5)];
        if (entry == 2 && pick(2)) {
          SetSimTime(t);
          ref.SetSim(t);
        }
        SetTimeAtThisStep(t);
        ref.tnow = t;
        ref.timeMark = ref.smoothMark = false;
        if (ref.sampleMode == 0) ref.nextSample = kInf;
        ires = flag = entry;
        panicLogged = 0;
        // The library's panic request must match the model's before the new evaluation; the model
        // then clears its own, so Compare requires the library's to be cleared too.
        if (getredstep() != ref.panicRequest) FAIL() << "getredstep at call " << step;
        ref.panicRequest = 0;
        Evaluation(entry);
        ref.oldFlag = ref.newFlag = entry;
        break;
      }
      case 3: {
        const int c = cond;
        ASSERT_EQ(disloc_(&c), ref.Disloc(cond, false)) << step;
        break;
      }
      case 4: {
        const int c = cond, r = restart;
        dishan_(&c, &r);
        ref.Disloc(cond, restart);
        break;
      }
      case 5:
        distim_(&t);
        ref.Distim(t);
        break;
      case 6:
      case 7:
        sdistim_(&t);
        ref.Sdistim(t);
        break;
      case 8: {
        const int v = pick(4) == 0 ? 1 : 0;
        SetDistimFlag(&v);
        ref.sharp = v;
        break;
      }
      case 9:
        if (pick(3) != 0) break;
        DisableSmoothFlag();
        ref.smoothEnabled = 0;
        break;
      case 10:
        if (pick(8) == 0) {
          SignalInputChange();
          ref.inputsChanged = 1;
        } else {
          ResetInputSignal();
          ref.inputsChanged = 0;
        }
        break;
      case 11: {
        const int answer = qorsample_(&t);
        int expected = 0;
        // Sample mode answers 1 only at exactly tnow. Every other call answers 0, and in a
        // checking evaluation it still lowers the requested sample time, in sample mode too.
        if (ref.sampleMode == 1 && t == ref.tnow) expected = 1;
        else if (ref.Checking() && t < ref.nextSample) ref.nextSample = t;
        ASSERT_EQ(answer, expected) << step;
        break;
      }
      case 12:
        if (pick(2)) {
          set_is_sample_time();
          ref.sampleMode = 1;
        } else {
          clear_is_sample_time();
          ref.sampleMode = 0;
          ref.nextSample = kInf;
        }
        break;
      case 13:
        if (pick(8) == 0) {
          stepdn_();
          ref.Stepdn();
        }
        break;
      case 14:
      case 15: {  // a submodel returns: its flag, then the merge
        // A flag left over from a previous merge is kept; otherwise the submodel reads the
        // record's new flag, and a quarter of the time raises it with one of its own.
        if (flag <= 2) flag = getnfg_();
        if (pick(4) == 0) {  // or it writes its own flag
          const int own[] = {3, 4, 5, 7};
          flag = std::max(flag, own[pick(4)]);
        }
        // Flag 6 or 8 without its matching event would have no event time to stamp, so such a flag
        // becomes 7, which logs but merges nothing.
        if ((flag == 6 && !ref.timeMark) || (flag == 8 && !ref.smoothMark)) flag = 7;
        // With entry 5 no merge happens, and ires and flag carry over to the next call.
        if (entry == 5) break;
        int refIres = ires, refFlag = flag, refPanic = panicLogged;
        const std::string name = "sub instance " + std::to_string(op);
        resdis(&ires, &flag, &entry, "sub", op, &panicLogged);
        ref.Resdis(refIres, refFlag, entry, refPanic, name);
        ASSERT_EQ(ires, refIres) << step;
        ASSERT_EQ(flag, refFlag) << step;
        ASSERT_EQ(panicLogged, refPanic) << step;
        merged6 += ires == 6;
        merged8 += ires == 8;
        panicLogs += refPanic;
        Evaluation(flag);  // the next submodel starts at the flag variable
        ref.oldFlag = ref.newFlag = flag;
        break;
      }
      case 16:
        // The integrator restores a message only right after dropping it.
        if (!ref.dropped.empty()) {
          CorrectMessageCount();
          ref.Correct();
          ++restored;
        }
        break;
      case 17:
        if (pick(10) == 0) {
          DisableMessages();
          ref.disabled = 1;
        } else {
          EnableMessages();
          ref.disabled = 0;
        }
        break;
      case 18: {
        const std::string text = "note " + std::to_string(step);
        FlushMessage(text.c_str());
        ref.Log(text);
        break;
      }
    }
    } catch (const qor::ExitSignal &) {
      // The model never expects a fatal error, so any ExitSignal fails the test, naming the step
      // and operation along with the captured error text.
      FAIL() << "fatal error at call " << step << " (operation " << op << "): " << capture.err();
    }
    Compare(step);
    // A failed ASSERT inside Compare returns only from Compare; this check stops the whole run at
    // the first disagreement.
    if (HasFatalFailure()) return;
    fullRing += ref.ring.size() == 20;
  }
  // These set lower bounds on how often each rare path was reached; with the fixed seed 7 the
  // counts are the same on every run.
  EXPECT_GT(merged6, 50);
  EXPECT_GT(merged8, 20);
  EXPECT_GT(fullRing, 500);
  EXPECT_GT(restored, 50);
  EXPECT_GT(panicLogs, 50);
}

}  // namespace
