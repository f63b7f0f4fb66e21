// Messages sent to the host's channels, the pipe-reader hook, and the export
// that installs any print function.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "quentorix_.h"
#include "runtime/exit.h"
#include "runtime/global_system.h"
#include "model/lifecycle.h"
#include "system_setup.h"
#include "runtime/messages.h"

extern "C" int qorredirectfprintf(FILE *stream, const char *format, va_list arguments);
extern "C" void *activatePipeReadingThread(intptr_t handle, int channel);

namespace {

ChannelsRedirector *channelsRedirector = nullptr;

// The formatted message; it only grows, so long messages cost one growth.
std::vector<char> &Buffer() {
  static std::vector<char> buffer;
  return buffer;
}

}  // namespace

extern "C" int qorredirectfprintf(FILE *stream, const char *format, va_list arguments) {
  if (channelsRedirector == nullptr) return 0;
  if (stream != stdout && stream != stderr) return std::vfprintf(stream, format, arguments);
  if (format == nullptr) return 0;

  std::vector<char> &buffer = Buffer();
  int length = 0;
  for (;;) {
    // Each attempt formats from its own copy: a consumed argument list cannot
    // be walked again.
    va_list copy;
    va_copy(copy, arguments);
    length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length < 0) return 0;  // an encoding error, not a short buffer
    if (static_cast<size_t>(length) < buffer.size()) break;
    const size_t grown = 2 * buffer.size() + 1;
    const size_t needed = static_cast<size_t>(length) + 1;
    buffer.resize(grown > needed ? grown : needed);
  }
  if (channelsRedirector->write != nullptr)
    channelsRedirector->write(channelsRedirector, stream == stdout ? 1 : 2, buffer.data());
  return length;
}

extern "C" void *activatePipeReadingThread(intptr_t handle, int channel) {
  if (channelsRedirector == nullptr || channelsRedirector->startPipeReader == nullptr)
    return nullptr;
  return channelsRedirector->startPipeReader(channelsRedirector, handle, channel);
}

extern "C" void *_setChannelsRedirector(ChannelsRedirector *object) {
  return qor::GuardValue<void *>("_setChannelsRedirector", nullptr, [&]() -> void * {
    channelsRedirector = object;
    qorInstallFprintf(&qorredirectfprintf);
    GlobalSystem *system = GetGlobalSystem();
    if (system == nullptr) system = SetGlobalSystem(SASsetupsystem());
    return QorNewDataStore(system, "Activate_Pipe_Reading_Thread", 0,
                           reinterpret_cast<void *>(&activatePipeReadingThread));
  });
}

extern "C" int QORInstallfprintf(QorHostPrintFunction fn) {
  qorInstallFprintf(fn);
  return 1;
}
