// Internal access to the discontinuity record of the current global system,
// shared by the files that implement the protocol.
#ifndef QOR_DISCONTINUITY_RECORD_H
#define QOR_DISCONTINUITY_RECORD_H

#include "runtime/discontinuities/discontinuity.h"

namespace qor {

// The record of the current global system. Calling a discontinuity service
// without one is a fault of the caller and ends the run with a message.
DiscontinuityHandling &CurrentDiscontinuities();

// Logs "text" formatted from format with the usual printf rules, cut to the
// slot size (FlushMessage).
void LogDiscontinuityMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qor
#endif
