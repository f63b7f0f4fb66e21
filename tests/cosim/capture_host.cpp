/*
 * Builds a channel redirector for the tests. Its write hook appends whatever the library prints to
 * one shared string. Its pipe-reader hook records each (handle, channel) call and starts a thread
 * that drains that descriptor into the channel's buffer. The callbacks find their State through
 * Record, whose first member is the redirector, and one mutex guards everything in it. The
 * destructor joins the reader threads, so their pipes must reach end of file before the object
 * goes away.
 */
#include "capture_host.h"

#include <unistd.h>

#include "runtime/messages.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace qortest {

// text[1] holds channel 1 and text[2] holds every other channel; text[0] is never used.
struct CaptureHost::State {
  mutable std::mutex mutex;
  std::vector<std::pair<intptr_t, int>> calls;
  std::string text[3];
  std::string printed;
  std::vector<std::thread> readers;
};

namespace {

// The cast works only because the redirector is Record's first member, so its address is the
// Record's address.
CaptureHost::State *StateOf(ChannelsRedirector *self) {
  return reinterpret_cast<CaptureHost::Record *>(self)->state;
}

void Write(ChannelsRedirector *self, int /*channel*/, const char *text) {
  CaptureHost::State *state = StateOf(self);
  std::lock_guard lock(state->mutex);
  state->printed += text;
}

// The lock is held while the thread is created, so calls and readers grow together; the new thread
// waits on the same mutex before its first append.
void *StartReader(ChannelsRedirector *self, intptr_t handle, int channel) {
  CaptureHost::State *state = StateOf(self);
  std::lock_guard lock(state->mutex);
  state->calls.emplace_back(handle, channel);
  state->readers.emplace_back([state, handle, channel] {
    const int fd = static_cast<int>(handle);
    char buffer[256];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard inner(state->mutex);
      state->text[channel == 1 ? 1 : 2].append(buffer, static_cast<size_t>(n));
    }
    close(fd);
  });
  return nullptr;
}

}  // namespace

// record_.state must point at the State before install() hands the redirector to the library.
CaptureHost::CaptureHost() : state_(new State) {
  record_.redirector.write = &Write;
  record_.redirector.startPipeReader = &StartReader;
  record_.state = state_;
}

CaptureHost::~CaptureHost() {
  if (installed_) qorInstallFprintf(previousPrint_);
  for (std::thread &reader : state_->readers) reader.join();
  delete state_;
}

// The current print function is saved before the redirector is set, so the destructor can restore
// it.
void CaptureHost::install() {
  previousPrint_ = qorGetInstalledFprintf();
  installed_ = true;
  _setChannelsRedirector(&record_.redirector);
}

std::vector<std::pair<intptr_t, int>> CaptureHost::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

std::string CaptureHost::received(int channel) const {
  std::lock_guard lock(state_->mutex);
  return state_->text[channel == 1 ? 1 : 2];
}

// 500 tries at 10 ms each gives about five seconds.
bool CaptureHost::awaitText(int channel, const std::string &what) const {
  for (int i = 0; i < 500; ++i) {
    if (received(channel).find(what) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string CaptureHost::printed() const {
  std::lock_guard lock(state_->mutex);
  return state_->printed;
}

}  // namespace qortest
