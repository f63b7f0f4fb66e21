// File paths and the choice between a model's global-parameter files: the XML
// file "<name>_.qorgp<ext>" is read alone when it exists; otherwise the legacy
// pair "<name>_.gp<ext>" (or the older "<name>.gp<ext>") and "<name>_.gp2<ext>".
#include <cstdio>
#include <string>
#include <vector>

#include "expressions/gp/gp_support.h"

namespace {

// The suffixes placed between the name and the extension: the XML file, the legacy model file and
// the legacy scope file.
const char kXmlSuffix[] = ".qorgp";
const char kModelSuffix[] = ".gp";
const char kScopeSuffix[] = ".gp2";

// Only null checks: empty strings pass and yield paths of their own.
bool ValidNames(const char *name, const char *directory, const char *extension) {
  return name != nullptr && directory != nullptr && extension != nullptr;
}

std::string XmlPath(const char *name, const char *directory, const char *extension) {
  return qorgp::FilePath(name, directory, kXmlSuffix, extension);
}

std::string ScopePath(const char *name, const char *directory, const char *extension) {
  return qorgp::FilePath(name, directory, kScopeSuffix, extension);
}

// The ".gp" file, or the older name without the '_' when only that exists;
// empty when neither does.
std::string ExistingModelPath(const char *name, const char *directory, const char *extension) {
  // When both exist, the current name wins. The older path is built here by hand as
  // "<directory>/<name>.gp<ext>", without the '_'.
  const std::string current = qorgp::FilePath(name, directory, kModelSuffix, extension);
  if (qorgp::FileExists(current)) return current;
  const std::string older = std::string(directory) + "/" + name + kModelSuffix + extension;
  if (qorgp::FileExists(older)) return older;
  return std::string();
}

// Reads names into a scratch array first, so that a failure adds nothing.
template <class Reader>
int ReadNamesAtomically(char ***names, int *count, Reader &&reader) {
  // Reads go into a scratch list that starts empty, never into the caller's names.
  char **scratch = nullptr;
  int scratchCount = 0;
  const int result = reader(&scratchCount, &scratch);
  if (result == 0) {
    std::vector<std::string> read;
    // A null name read becomes an empty string, so the copy holds exactly scratchCount names.
    for (int i = 0; i < scratchCount; ++i) read.emplace_back(scratch[i] ? scratch[i] : "");
    QORGPPrivate_StringList_Free(&scratch, static_cast<unsigned int>(scratchCount));
    // Only after a successful read are the names appended to the caller's list.
    qorgp::AppendNames(read, names, count, "QORGPPrivate_IO_ReadGPNames");
  } else {
    // On failure only the scratch is freed, and the caller's names and count stay as they were.
    QORGPPrivate_StringList_Free(&scratch, static_cast<unsigned int>(scratchCount));
  }
  return result;
}

}  // namespace

extern "C" {

// A heap copy of the path made by qorgp::Duplicate, or null when any argument is null.
char *QORGPPrivate_IO_ComputeFilePath(const char *name, const char *directory,
                                      const char *suffix, const char *extension) {
  if (name == nullptr || directory == nullptr || suffix == nullptr || extension == nullptr)
    return nullptr;
  return qorgp::Duplicate(qorgp::FilePath(name, directory, suffix, extension),
                          "QORGPPrivate_IO_ComputeFilePath");
}

// 1 when opened, -1 otherwise. On a failed open *file is null, since fopen returns null.
int QORGPPrivate_IO_OpenFile(const char *path, const char *mode, FILE **file) {
  if (path == nullptr || mode == nullptr || file == nullptr) return -1;
  *file = std::fopen(path, mode);
  return *file != nullptr ? 1 : -1;
}

int QORGPPrivate_IO_CloseFile(FILE **file) {
  if (file == nullptr || *file == nullptr) return -1;
  // The handle is cleared even when fclose fails, so it is never closed twice.
  const int status = std::fclose(*file);
  *file = nullptr;
  return status == 0 ? 1 : -1;
}

// 1 while a handle is held, as after a successful OpenFile and before CloseFile.
int QORGPPrivate_IO_IsFileOpen(FILE **file) { return file != nullptr && *file != nullptr ? 1 : 0; }

// 0 means the path opens for reading and -1 that it does not, so an unreadable file counts as
// missing. Here 0 is the positive answer, unlike in IsFileOpen.
int QORGPPrivate_IO_DoesFileExist(const char *path) {
  FILE *file = nullptr;
  if (QORGPPrivate_IO_OpenFile(path, "r", &file) != 1) return -1;
  QORGPPrivate_IO_CloseFile(&file);
  return 0;
}

int QORGPPrivate_IO_ReadGPs(const char *name, const char *directory, const char *extension,
                            QORGP_GPList *list) {
  if (!ValidNames(name, directory, extension) || list == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  // With an XML file present, the legacy pair is ignored even when it exists.
  if (qorgp::FileExists(xml)) return QORGPPrivate_IO_ReadGPsFromXmlFile(xml.c_str(), list);
  return QORGPPrivate_IO_ReadGPsFromLegacyFiles(name, directory, extension, list);
}

int QORGPPrivate_IO_ReadModelGPs(const char *name, const char *directory,
                                 const char *extension, QORGP_GPList *list) {
  if (!ValidNames(name, directory, extension) || list == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  if (qorgp::FileExists(xml)) return QORGPPrivate_IO_ReadModelGPsFromXmlFile(xml.c_str(), list);
  // Only the model file is read. The result is -1 when neither its current nor its older name
  // exists, without trying the scope file.
  const std::string legacy = ExistingModelPath(name, directory, extension);
  if (legacy.empty()) return -1;
  return QORGPPrivate_IO_ReadGPsFromLegacyFile(legacy.c_str(), list);
}

int QORGPPrivate_IO_ReadSCGPs(const char *name, const char *directory, const char *extension,
                              QORGP_GPList *list) {
  if (!ValidNames(name, directory, extension) || list == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  if (qorgp::FileExists(xml)) return QORGPPrivate_IO_ReadSCGPsFromXmlFile(xml.c_str(), list);
  // The scope file's existence is not checked here; the legacy reader decides what a missing file
  // gives.
  return QORGPPrivate_IO_ReadGPsFromLegacyFile(ScopePath(name, directory, extension).c_str(),
                                               list);
}

int QORGPPrivate_IO_ReadGPNames(const char *name, const char *directory, const char *extension,
                                char ***names, int *count) {
  if (!ValidNames(name, directory, extension) || names == nullptr || count == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  if (qorgp::FileExists(xml)) return QORGPPrivate_IO_ReadGPNamesFromXmlFile(xml.c_str(), count, names);
  const std::string model = ExistingModelPath(name, directory, extension);
  const std::string scope = ScopePath(name, directory, extension);
  // Both files or neither: the result is that of the last file read.
  return ReadNamesAtomically(names, count, [&](int *n, char ***read) {
    int result = model.empty() ? -1 : QORGPPrivate_IO_ReadGPNamesFromLegacyFile(model.c_str(), n, read);
    // The scope read replaces the model read's result, so a failed model read followed by a good
    // scope read counts as success.
    if (qorgp::FileExists(scope))
      result = QORGPPrivate_IO_ReadGPNamesFromLegacyFile(scope.c_str(), n, read);
    return result;
  });
}

int QORGPPrivate_IO_ReadModelGPNames(const char *name, const char *directory,
                                     const char *extension, char ***names, int *count) {
  if (!ValidNames(name, directory, extension) || names == nullptr || count == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  if (qorgp::FileExists(xml))
    return QORGPPrivate_IO_ReadModelGPNamesFromXmlFile(xml.c_str(), count, names);
  const std::string model = ExistingModelPath(name, directory, extension);
  if (model.empty()) return -1;
  // Legacy model names are read straight into the caller's list, without the scratch that
  // ReadGPNames uses.
  return QORGPPrivate_IO_ReadGPNamesFromLegacyFile(model.c_str(), count, names);
}

int QORGPPrivate_IO_ReadSCGPNames(const char *name, const char *directory,
                                  const char *extension, char ***names, int *count) {
  if (!ValidNames(name, directory, extension) || names == nullptr || count == nullptr) return -1;
  const std::string xml = XmlPath(name, directory, extension);
  if (qorgp::FileExists(xml))
    return QORGPPrivate_IO_ReadSCGPNamesFromXmlFile(xml.c_str(), count, names);
  // As in ReadSCGPs, the scope path is passed on whether or not the file exists.
  return QORGPPrivate_IO_ReadGPNamesFromLegacyFile(ScopePath(name, directory, extension).c_str(),
                                                   count, names);
}

int QORGPPrivate_IO_ReadGPsFromFile(const char *path, QORGP_GPList *list) {
  // DoesFileExist gives 0 for a readable file, so any other value ends here with -1.
  if (path == nullptr || list == nullptr || QORGPPrivate_IO_DoesFileExist(path) != 0) return -1;
  // The path is taken as given. The legacy format is tried first, and XML only when that read
  // fails.
  if (QORGPPrivate_IO_ReadGPsFromLegacyFile(path, list) == 0) return 0;
  return QORGPPrivate_IO_ReadGPsFromXmlFile(path, list);
}

int QORGPPrivate_IO_WriteGPs(const char *name, const char *directory, const char *extension,
                             const QORGP_GPList *list) {
  if (!ValidNames(name, directory, extension) || list == nullptr) return -1;
  // A model that has ever had an XML file (with any extension, or its first
  // numbered copy) keeps that format.
  const std::string base = std::string(directory) + "/" + name + "_" + kXmlSuffix;
  // For name "m" and directory "d" this checks "d/m_.qorgp" and "d/m_.qorgp.1". The extension
  // plays no part, and without either file the legacy writer is used.
  if (qorgp::FileExists(base) || qorgp::FileExists(base + ".1"))
    return QORGPPrivate_IO_WriteGPsToXML(name, directory, extension, list);
  return QORGPPrivate_IO_WriteGPsToLegacyFiles(name, directory, extension, list);
}

int QORGPPrivate_IO_WriteGPsToXML(const char *name, const char *directory,
                                  const char *extension, const QORGP_GPList *list) {
  if (!ValidNames(name, directory, extension) || list == nullptr) return -1;
  // Mode "w" empties an existing XML file before writing.
  qorgp::OpenedFile file(XmlPath(name, directory, extension), "w");
  if (!file.IsOpen()) return -1;
  const int written = XML_C_Write(file.Handle(), list);
  // A failed close may have lost the buffered end of the file.
  const bool closed = file.Close();
  // Success needs both a 0 from the writer and a good close.
  return written == 0 && closed ? 0 : -1;
}

int QORGPPrivate_IO_ConvertLegacyFileToXML(const char *name, const char *directory,
                                           const char *newName, const char *newDirectory,
                                           const char *extension) {
  // Starts as an empty list for the legacy reader to fill. A failed read returns -1 before
  // anything is written.
  QORGP_GPList read{nullptr, 0};
  if (QORGPPrivate_IO_ReadGPsFromLegacyFiles(name, directory, extension, &read) != 0) return -1;
  qorgp::Records records;
  records.TakeAll(&read);
  // The view borrows the records' pointer array, which lives until the function returns and so
  // outlasts the write. The const_cast only fits the list's pointer type.
  QORGP_GPList view{const_cast<QORGP_GP **>(records.items().data()),
                    static_cast<unsigned int>(records.items().size())};
  // The new name and directory place the XML file; the extension is kept.
  return QORGPPrivate_IO_WriteGPsToXML(newName, newDirectory, extension, &view);
}

// ---- Public face ----

int QORGP_IO_ReadGPs(const char *name, const char *directory, const char *extension,
                     QORGP_GPList *list) {
  // The public QORGP_IO_ functions pass their arguments unchanged to the QORGPPrivate_IO_ function
  // of the same name, so their checks and return codes are those above.
  return QORGPPrivate_IO_ReadGPs(name, directory, extension, list);
}
int QORGP_IO_ReadModelGPs(const char *name, const char *directory, const char *extension,
                          QORGP_GPList *list) {
  return QORGPPrivate_IO_ReadModelGPs(name, directory, extension, list);
}
int QORGP_IO_ReadSCGPs(const char *name, const char *directory, const char *extension,
                       QORGP_GPList *list) {
  return QORGPPrivate_IO_ReadSCGPs(name, directory, extension, list);
}
int QORGP_IO_ReadGPNames(const char *name, const char *directory, const char *extension,
                         char ***names, int *count) {
  return QORGPPrivate_IO_ReadGPNames(name, directory, extension, names, count);
}
int QORGP_IO_ReadModelGPNames(const char *name, const char *directory, const char *extension,
                              char ***names, int *count) {
  return QORGPPrivate_IO_ReadModelGPNames(name, directory, extension, names, count);
}
int QORGP_IO_ReadSCGPNames(const char *name, const char *directory, const char *extension,
                           char ***names, int *count) {
  return QORGPPrivate_IO_ReadSCGPNames(name, directory, extension, names, count);
}
int QORGP_IO_ReadGPsFromFile(const char *path, QORGP_GPList *list) {
  // Path-based read: legacy first, then XML.
  return QORGPPrivate_IO_ReadGPsFromFile(path, list);
}
int QORGP_IO_WriteGPs(const char *name, const char *directory, const char *extension,
                      const QORGP_GPList *list) {
  // The format follows the model's existing XML files.
  return QORGPPrivate_IO_WriteGPs(name, directory, extension, list);
}
int QORGP_IO_WriteGPsToXML(const char *name, const char *directory, const char *extension,
                           const QORGP_GPList *list) {
  return QORGPPrivate_IO_WriteGPsToXML(name, directory, extension, list);
}
int QORGP_IO_ConvertLegacyFileToXML(const char *name, const char *directory,
                                    const char *newName, const char *newDirectory,
                                    const char *extension) {
  return QORGPPrivate_IO_ConvertLegacyFileToXML(name, directory, newName, newDirectory,
                                                extension);
}

}  // extern "C"
