// C++ helpers shared by the files of the global-parameter library: heap copies
// that end the run on a failed allocation, a set of records owned until handed
// over, and a file that closes itself.
#ifndef QOR_EXPRESSIONS_GP_GP_SUPPORT_H
#define QOR_EXPRESSIONS_GP_GP_SUPPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "expressions/gp/qorgp_private.h"

namespace qorgp {

/* A heap copy (malloc) of text; a failed allocation ends the run through
 * MemoryError(operation). */
char *Duplicate(const std::string &text, const char *operation);
/* The same, NULL for NULL. */
char *DuplicateOrNull(const char *text, const char *operation);

/* "<directory>/<name>_<suffix><extension>" (empty when an argument is NULL). */
std::string FilePath(const char *name, const char *directory, const char *suffix,
                     const char *extension);
bool FileExists(const std::string &path);

/* Records read but not yet handed over: whatever is still held when the
 * object goes is destroyed, so a failed read never leaks or half-delivers. */
class Records {
 public:
  Records() = default;
  Records(const Records &) = delete;
  Records &operator=(const Records &) = delete;
  ~Records() { Clear(); }

  /* Takes ownership of gp. */
  void Add(QORGP_GP *gp);
  /* Takes ownership of every record of list and leaves list empty. */
  void TakeAll(QORGP_GPList *list);
  /* Appends every record to list (which then shares them) and lets go of them. */
  void HandTo(QORGP_GPList *list);
  void Clear();
  const std::vector<QORGP_GP *> &items() const { return items_; }

 private:
  std::vector<QORGP_GP *> items_;
};

/* Appends copies of names after the *count names already in *array and raises
 * *count; a failed allocation ends the run through MemoryError(operation). */
void AppendNames(const std::vector<std::string> &names, char ***array, int *count,
                 const char *operation);

/* A FILE that is closed when the object goes; Close() reports whether the
 * close succeeded. */
class OpenedFile {
 public:
  OpenedFile(const std::string &path, const char *mode);
  OpenedFile(const OpenedFile &) = delete;
  OpenedFile &operator=(const OpenedFile &) = delete;
  ~OpenedFile();
  bool IsOpen() const { return file_ != nullptr; }
  FILE **Handle() { return &file_; }
  bool Close();

 private:
  FILE *file_ = nullptr;
};

}  // namespace qorgp
#endif
