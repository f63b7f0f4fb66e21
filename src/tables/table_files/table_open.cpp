// Opening a table file by the name a model gives, and detecting its format.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "runtime/settings/file_names.h"
#include "runtime/text/line_readers.h"
#include "runtime/messages.h"
#include "runtime/settings/paths.h"
#include "tables/table_files.h"
#include "tables/table_files/table_reader_support.h"

namespace {

// The heap texts of the path utilities are held in a CArray, which releases
// them with the object.
using HeapText = qor::tables::CArray<char>;

bool ContainsRsmType(FILE *f) {
  // A response-surface file names its type within its first lines.
  constexpr int kLinesLooked = 10;
  std::rewind(f);
  qor::LineBuffer line;
  for (int i = 0; i < kLinesLooked; ++i) {
    if (line.Read(f) == nullptr) return false;
    // A long line counts as one line.
    if (std::strstr(line.data, "Type of RSM:") != nullptr) return true;
  }
  return false;
}

// fopen, refusing a directory (which glibc opens for reading, to fail at
// the first read): a name that resolves to a directory names no table.
FILE *OpenTableFile(const char *path, const char *mode) {
  FILE *f = std::fopen(path, mode);
  struct stat status;
  if (f != nullptr && fstat(fileno(f), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// The kind of a table given in memory under name, or -1.
int FormatOfGivenTable(const char *name) {
  if (rtablemd_exist(name)) return TABLE_FORMAT_T1D;
  if (rtablem3d_exist(name)) return TABLE_FORMAT_T3D;
  if (rtable0d_exist(name)) return TABLE_FORMAT_0D;
  if (rtablexy_exist(name)) return TABLE_FORMAT_XY;
  int dim = 0;
  if (rtablend_exist(name, &dim)) return DimToTableFormat_(&dim);
  return TABLE_FORMAT_UNKNOWN;
}

}  // namespace

extern "C" {

FILE *CommonFopen(const char *name, const char *mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  if (std::strlen(name) > QOR_TABLE_NAME_MAX) {
    qorfprintf(stderr, "\nFilename '%s' is too long\n(exceeds %d characters).\n", name,
               QOR_TABLE_NAME_MAX);
    return nullptr;
  }
  std::string path(name);
  for (char &c : path)
    if (c == '\\') c = '/';

  // Names are only ever handed to fopen: tokens are expanded here, and no
  // text of a name reaches a shell.
  HeapText expanded;
  if (path.starts_with("${full_circuit_name}") ||
      path.find("${circuit_name}") != std::string::npos) {
    if (CheckCircuitName(path.c_str(), &expanded.data) == 1 && expanded.data != nullptr) {
      HeapText withVariable;
      if (CheckEnvVar(expanded.data, &withVariable.data) == 1 && withVariable.data != nullptr)
        std::swap(expanded.data, withVariable.data);
    }
  } else {
    CheckEnvVar(path.c_str(), &expanded.data);
  }
  // An expanded name is the whole answer: it is not retried elsewhere.
  if (expanded.data != nullptr) return OpenTableFile(expanded.data, mode);

  if (FILE *f = OpenTableFile(path.c_str(), mode)) return f;
  const char *directory = GetWorkingDirectory();
  if (directory == nullptr || directory[0] == '\0') return nullptr;
  const std::string retry = std::string(directory) + "/" + path;
  return OpenTableFile(retry.c_str(), mode);
}

int GetTableFormat(const char *name) {
  if (name == nullptr) name = "";
  int format = TABLE_FORMAT_UNOPENED;
  if (FILE *f = CommonFopen(name, "r")) {
    SkipTableHeader(f, &format);
    if (format == TABLE_FORMAT_UNKNOWN && ContainsRsmType(f)) format = TABLE_FORMAT_RSM;
    std::fclose(f);
  }
  if (format == TABLE_FORMAT_UNKNOWN || format == TABLE_FORMAT_UNOPENED) {
    const int given = FormatOfGivenTable(name);
    if (given != TABLE_FORMAT_UNKNOWN) return given;
    if (format == TABLE_FORMAT_UNOPENED)
      qorfprintf(stderr, "\nImpossible to open file '%s'.\n", name);
  }
  return format;
}

}  // extern "C"
