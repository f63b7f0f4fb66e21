// A host's channel redirector for the tests: its pipe-reader hook records
// each (descriptor, channel) call and reads that pipe in a thread of the test
// until end of file.
#ifndef QOR_TEST_COSIM_CAPTURE_HOST_H
#define QOR_TEST_COSIM_CAPTURE_HOST_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quentorix_.h"
#include "runtime/messages.h"

namespace qortest {

class CaptureHost {
 public:
  CaptureHost();
  // Joins the readers (their pipes must have reached end of file) and gives
  // the library back the print function it had before install().
  ~CaptureHost();
  CaptureHost(const CaptureHost &) = delete;
  CaptureHost &operator=(const CaptureHost &) = delete;

  // Installs this object as the host's redirector (_setChannelsRedirector).
  void install();
  // The hook's calls, in order: (read descriptor, channel).
  std::vector<std::pair<intptr_t, int>> calls() const;
  // What the reader of a channel received so far.
  std::string received(int channel) const;
  // Waits up to five seconds until the channel's text contains what.
  bool awaitText(int channel, const std::string &what) const;
  // What the library printed through the redirector.
  std::string printed() const;

  struct State;
  // The object handed to the library: the redirector first, so that the
  // callbacks find the state from the redirector's address.
  struct Record {
    ChannelsRedirector redirector;
    State *state;
  };

 private:
  Record record_{};
  State *state_;
  QorPrintFunction previousPrint_ = nullptr;
  bool installed_ = false;
};

}  // namespace qortest
#endif
