// The two small readers of user fluid data files: a saturation table whose
// values may also be separated by semicolons, and the first line of a text
// file (a law written as an expression). Both report on the error stream and
// leave the decision to their caller; neither ends the run.
#include <cstdio>

#include "runtime/text/file_handle.h"
#include "runtime/messages.h"
#include "tables/table_files/xy_multiline_readers.h"
#include "tpf/tpf_eos.h"

extern "C" int tpf_rtablexy_(const char *path, int *rows, int *columns, double **data) {
  // The table reader grows its rows from what it reads, never from a count
  // the file declares, and hands the caller a matrix of its own.
  return rtablexy_(path, rows, columns, data, ";", nullptr);
}

extern "C" int tpf_readsingleline(const char *path, char *buffer, const int *size) {
  const char *name = path != nullptr ? path : "";
  qor::FileHandle file = qor::OpenFile(path, "r");
  if (!file) {
    qorfprintf(stderr, "\nUnable to open '%s'.\n", name);
    return -1;
  }
  // No room for even the terminating zero reads nothing: the caller gets the
  // read failure rather than an untouched buffer taken for a line.
  if (buffer == nullptr || size == nullptr || *size < 1 ||
      std::fgets(buffer, *size, file.get()) == nullptr) {
    qorfprintf(stderr, "\nUnable to read '%s'.\n", name);
    return -1;
  }
  return 0;
}
