#include "run_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "output_file.h"

namespace qorhost {
namespace {

namespace fs = std::filesystem;

std::string WithExtension(const std::string &base, const std::optional<std::string> &extension) {
  return extension ? base + "." + *extension : base;
}

// The circuit's name as the library takes it: less a final ".exe".
std::string CircuitName(std::string circuit) {
  if (circuit.ends_with(".exe")) circuit.resize(circuit.size() - 4);
  return circuit;
}

// An empty batch extension is none, as the library takes it.
std::optional<std::string> BatchExtension(const std::optional<std::string> &extension) {
  return extension && !extension->empty() ? extension : std::nullopt;
}

std::string ForwardSlashes(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return path;
}

// Where the library looks for the global parameters: the circuit's folder
// (its path up to the last separator, '\\' read as '/'; "." without one),
// under the circuit's own name, in the XML form or the legacy pair (and the
// older legacy name without the final '_').
std::vector<std::string> GlobalParameterFiles(const std::string &circuit,
                                              const std::optional<std::string> &extension) {
  const std::string slashed = ForwardSlashes(circuit);
  const size_t slash = slashed.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slashed.substr(0, slash);
  const std::string name = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
  const std::string stem = name.empty() ? name : name.substr(0, name.size() - 1);
  const std::string end = extension ? "." + *extension : "";
  std::vector<std::string> files;
  for (const char *suffix : {".qorgp", ".gp", ".gp2"})
    files.push_back(folder + "/" + stem + "_" + suffix + end);
  files.push_back(folder + "/" + stem + ".gp" + end);
  return files;
}

bool Exists(const std::string &path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string SameNameNote(const std::string &csv, const std::string &path) {
  return csv == path ? "" : " (the same file)";
}

// The Jacobian file name: the stem's name, a number, the end.
bool IsJacobianName(const std::string &name, const RunFiles &files) {
  const std::string stem = fs::path(files.jacobianStem).filename().string();
  const std::string &end = files.jacobianEnd;
  if (name.size() <= stem.size() + end.size() || !name.starts_with(stem) || !name.ends_with(end))
    return false;
  const std::string number = name.substr(stem.size(), name.size() - stem.size() - end.size());
  return number.find_first_not_of("0123456789") == std::string::npos;
}

// The Jacobian file the CSV would be, by its place or, for one that exists,
// by its device and inode, named as the circuit path spells it: "" when none.
std::string JacobianFileOf(const std::string &csv, const RunFiles &files) {
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(files.jacobianFolder), ec);
  if (ec) return "";
  const auto spelt = [&files](const fs::path &name) {
    return fs::path(files.jacobianStem).replace_filename(name).string();
  };
  const fs::path place = fs::weakly_canonical(fs::absolute(csv), ec);
  if (!ec && place.parent_path() == folder && IsJacobianName(place.filename().string(), files))
    return spelt(place.filename());
  if (!Exists(csv)) return "";
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (IsJacobianName(name, files) && qortools::SameFile(csv, entry->path().string()))
      return spelt(name);
  }
  return "";
}

// The file of the installation folder the CSV would be: by its place (in the
// folder or below), or, for a CSV with another hard link, by its device and
// inode; named below the folder as QOR spells it; "" when none.
std::string InstallationFileOf(const std::string &csv, const std::string &installation) {
  if (installation.empty()) return "";
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(fs::absolute(installation), ec);
  if (ec || !fs::is_directory(folder, ec)) return "";
  if (!folder.has_filename()) folder = folder.parent_path();  // a final '/'
  const fs::path place = fs::weakly_canonical(fs::absolute(csv), ec);
  if (ec) return "";
  const auto [end, inside] = std::mismatch(folder.begin(), folder.end(), place.begin(), place.end());
  if (end == folder.end() && inside != place.end())
    return (fs::path(installation) / place.lexically_relative(folder)).string();
  // Only a file with other names can be one of the folder's under another.
  struct stat info {};
  if (::stat(csv.c_str(), &info) != 0 || info.st_nlink < 2) return "";
  for (fs::recursive_directory_iterator entry(installation, ec), last; !ec && entry != last;
       entry.increment(ec))
    if (entry->is_regular_file(ec) && qortools::SameFile(csv, entry->path().string()))
      return entry->path().string();
  return "";
}

}  // namespace

std::string ResultsPathOf(const std::string &circuit,
                          const std::optional<std::string> &extension) {
  return WithExtension(CircuitName(circuit) + ".results", BatchExtension(extension));
}

std::optional<std::string> CircuitOfUnopenedDataText(const std::string &text) {
  const std::string begins = "Unable to open ", ends = ".data.";
  if (text.size() <= begins.size() + ends.size() || !text.starts_with(begins) ||
      !text.ends_with(ends))
    return std::nullopt;
  return text.substr(begins.size(), text.size() - begins.size() - ends.size());
}

std::vector<std::string> DefaultCircuits(const std::string &library) {
  std::string name = fs::path(library).filename().string();
  if (name.starts_with("lib")) name.erase(0, 3);
  if (const size_t so = name.find(".so"); so != std::string::npos) name.resize(so);
  if (name.empty() || name.back() != '_') name += '_';
  std::vector<std::string> circuits{name};
  std::error_code ec;
  for (fs::directory_iterator entry(".", ec), end; !ec && entry != end; entry.increment(ec)) {
    const fs::path file = entry->path().filename();
    if (file.extension() == ".data" && file.stem() != name)
      circuits.push_back(file.stem().string());
  }
  return circuits;
}

RunFiles FilesOfTheRun(const std::string &circuitPath,
                       const std::optional<std::string> &extension,
                       const std::string &library) {
  const std::string circuit = CircuitName(circuitPath);
  const std::optional<std::string> ext = BatchExtension(extension);

  RunFiles files;
  files.inputs = {
      {"the model library", library},
      {"the parameter file", WithExtension(circuit + ".data", ext)},
      {"the run-settings file", circuit + ".sim"},
      {"the state-lock file", circuit + ".lock"},
      {"the save-flags file", circuit + ".ssf"},
      {"the state-titles file", circuit + ".state"},
      {"the linear-analysis request file", circuit + ".la"},
  };
  for (const std::string &gp : GlobalParameterFiles(circuit, ext))
    files.inputs.push_back({"the global-parameter file", gp});
  files.outputs = {
      {"this run's results file", ResultsPathOf(circuitPath, extension)},
      {"this run's performance log", WithExtension(circuit + ".qorperf", ext)},
      {"this run's error-count file", WithExtension(circuit + ".err", ext)},
  };
  files.jacobianStem = circuit + ".jac";
  const fs::path folder = fs::path(files.jacobianStem).parent_path();
  files.jacobianFolder = folder.empty() ? "." : folder.string();
  files.jacobianEnd = ext ? "." + *ext : "";
  if (const char *qor = std::getenv("QOR")) files.installation = qor;
  return files;
}

std::string CsvRefusal(const std::string &csv, const RunFiles &files) {
  const std::string named = "--dispatch-csv " + csv;
  const std::string nothing = "; nothing written";
  if (qortools::SameFile(csv, "/proc/self/exe"))
    return named + " would write over this program, " + qortools::ProgramPath() + nothing;
  for (const RunFile &input : files.inputs) {
    if (!qortools::SameFile(csv, input.path)) continue;
    // A file made under the name of a missing input would be read as that input.
    if (!Exists(input.path))
      return named + " would be read as " + input.role + " " + input.path + nothing;
    return named + " would write over " + input.role + " " + input.path +
           SameNameNote(csv, input.path) + nothing;
  }
  const std::string installed = InstallationFileOf(csv, files.installation);
  if (!installed.empty() && !Exists(installed))
    return named + " would write into the folder QOR names, " + files.installation +
           ", whose files the model reads" + nothing;
  if (!installed.empty())
    return named + " would write over " + installed + ", a file of the folder QOR names (" +
           files.installation + "), which the model reads" + nothing;
  for (const RunFile &output : files.outputs)
    if (qortools::SameFile(csv, output.path))
      return named + " is " + output.role + " " + output.path + SameNameNote(csv, output.path) +
             nothing;
  const std::string jacobian = JacobianFileOf(csv, files);
  if (!jacobian.empty())
    return named + " is one of this run's Jacobian files, " + jacobian + nothing;
  return "";
}

}  // namespace qorhost
