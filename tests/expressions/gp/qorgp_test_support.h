// Helpers for the global-parameter library tests: a scratch directory, whole
// files as bytes, a list that destroys its records, and field reads.
#ifndef QOR_TEST_QORGP_SUPPORT_H
#define QOR_TEST_QORGP_SUPPORT_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "expressions/gp/qorgp.h"

namespace qorgptest {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorgp_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline bool Exists(const std::string &path) { return std::filesystem::exists(path); }

// A list that owns its records for the length of a test.
class OwnedList {
 public:
  OwnedList() : list_(QORGP_GPList_Create()) {}
  ~OwnedList() {
    for (unsigned int i = 0; i < list_->count; ++i) QORGP_GP_Destroy(&list_->items[i]);
    QORGP_GPList_Destroy(&list_);
  }
  OwnedList(const OwnedList &) = delete;
  OwnedList &operator=(const OwnedList &) = delete;
  QORGP_GPList *get() { return list_; }
  unsigned int size() const { return list_->count; }
  QORGP_GP *operator[](unsigned int i) const { return list_->items[i]; }
  void Add(QORGP_GP *gp) { QORGP_GPList_Append(list_, gp); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < list_->count; ++i)
      names.emplace_back(list_->items[i]->name ? list_->items[i]->name : "(null)");
    return names;
  }

 private:
  QORGP_GPList *list_;
};

// A field read through a getter; "(null)" for an unset field.
template <class Getter>
std::string Field(const QORGP_GP *gp, Getter getter) {
  char *text = nullptr;
  getter(gp, &text);
  std::string result = text != nullptr ? text : "(null)";
  QORGP_String_Free(&text);
  return result;
}

inline std::string Text(const char *text) { return text != nullptr ? text : "(null)"; }

// Names handed out by a name reader, freed on the way.
inline std::vector<std::string> TakeNames(char **names, int count) {
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.emplace_back(Text(names[i]));
  QORGP_StringList_Free(&names, static_cast<unsigned int>(count));
  return result;
}

}  // namespace qorgptest
#endif
