// The size of a table or model file, measured without moving the stream (a
// reader may have pushed a character back).
#include "tables/table_files/stream_capacity.h"

#include <sys/stat.h>

namespace qor::tables {

long long MostValuesInFile(FILE *f) {
  if (f == nullptr) return 0;
  const int fd = fileno(f);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<long long>(status.st_size);
}

}  // namespace qor::tables
