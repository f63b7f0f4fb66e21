// Layout of the binary results file and the whole-buffer I/O on its
// descriptor. The header is R (records written, 32-bit) and N (the variable
// count when every variable is saved, else minus the saved count), followed for
// a subset by the 0-based indices of the saved variables; then R records of
// time and saved values; for a subset, one trailing full record.
#ifndef QOR_RESULTS_FILE_H
#define QOR_RESULTS_FILE_H

#include <cstddef>
#include <cstdint>

namespace qor::results {

constexpr int kFixedHeaderBytes = 8;
constexpr int64_t kSizeLimit = 2147483647;  // the largest size a 32-bit offset reaches

inline int HeaderBytes(int saved, int variables) {
  return saved < variables ? kFixedHeaderBytes + 4 * saved : kFixedHeaderBytes;
}

// Each returns false unless the whole buffer was transferred.
bool WriteAll(int fd, const void *data, size_t bytes);
bool ReadAll(int fd, void *data, size_t bytes);
bool SeekTo(int fd, int64_t offset);

}  // namespace qor::results
#endif
