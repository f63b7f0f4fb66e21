/*
 * Reads the two kinds of user data file: a 0D table file, whose first numbers are copied out, and
 * a law file, whose first line is returned without its line end.
 */
#include "tpf/user_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "tables/table_files.h"
#include "tpf/tpf_eos.h"

namespace tpf {

bool ReadCoefficients(const char *file, int needed, double *out, const char *unreadable) {
  int count = -1;
  double *values = nullptr;
  rtable0d_(file, &count, &values);
  // A negative count from rtable0d_ means the file gave no table; freeing on this path does no
  // harm even if nothing was allocated, since std::free of null does nothing.
  if (count < 0) {
    std::free(values);
    qorfprintf(stderr, "%s", unreadable);
    return false;
  }
  if (count < needed) {
    std::free(values);
    qorfprintf(stderr, "Not enough coefficients (%d) read in %s.\n%d coefficients are needed.\n ",
               count, file != nullptr ? file : "", needed);
    return false;
  }
  for (int k = 0; k < needed; ++k) out[k] = values[k];
  std::free(values);
  return true;
}

bool ReadLawLine(const char *file, int size, std::vector<char> &line) {
  line.assign(static_cast<size_t>(size), '\0');
  if (tpf_readsingleline(file, line.data(), &size) != 0) return false;
  size_t n = std::strlen(line.data());
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
  return true;
}

}  // namespace tpf
