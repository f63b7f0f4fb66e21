// The files a run of a model library reads and writes, named as the library
// names them from the circuit path and the batch extension, so that the host
// can keep a file of its own (the --dispatch-csv file) off them before the
// run starts.
#ifndef QORHOST_RUN_FILES_H
#define QORHOST_RUN_FILES_H

#include <optional>
#include <string>
#include <vector>

namespace qorhost {

// A file of the run and what it is to the run, for the messages.
struct RunFile {
  std::string role;  // "the parameter file", "the model library", ...
  std::string path;
};

struct RunFiles {
  // What the run reads, whether it exists or not: a file the host created
  // under one of these names would be read in its place.
  std::vector<RunFile> inputs;
  // The results file, the performance log and the error counts.
  std::vector<RunFile> outputs;
  // The Jacobian files: the folder, and the names the stem and a number
  // begin them with and, with a batch extension, "." EXT ends them.
  std::string jacobianFolder;
  std::string jacobianStem;
  std::string jacobianEnd;
  // The installation folder the environment's QOR names, whose files (the
  // materials of the thermal solids, say) the model reads at run time as its
  // parameter file asks; empty when QOR is not set.
  std::string installation;
};

// The results file the library writes for `circuit` (the --circuit path,
// less a final ".exe" as the library takes it) with the batch extension
// `extension` (none when empty).
std::string ResultsPathOf(const std::string &circuit, const std::optional<std::string> &extension);

// The circuit a library runs when the host names none, read from the text
// the library gives for a parameter file that cannot be opened ("Unable to
// open NAME.data.", QORGetErrorMsg(-1)), which names the parameter file of
// its current circuit: NAME, or nothing when the text has another shape (a
// library that words it otherwise, or a batch extension already set).
std::optional<std::string> CircuitOfUnopenedDataText(const std::string &text);

// The circuits a library may run when the host names none and the library
// does not tell its own (CircuitOfUnopenedDataText): the model runs its own
// circuit, by its name in the current folder. A model library is named after
// its circuit (libquentorix_.so, libqordemo.so for qordemo_; every circuit
// name ends in '_'), but a copy may be named otherwise: so also every NAME of
// a parameter file NAME.data in the current folder, without which no run
// starts.
std::vector<std::string> DefaultCircuits(const std::string &library);

// The files of a run of the model library at `library` on `circuit` (the
// --circuit path, less a final ".exe" as the library takes it) with the
// batch extension `extension` (none when empty), and the folder QOR names.
RunFiles FilesOfTheRun(const std::string &circuit, const std::optional<std::string> &extension,
                       const std::string &library);

// Why the run cannot write its CSV to `csv`, or "" when it can: the CSV would
// be a file the run reads (compared by device and inode, so another spelling,
// a hard link or a symbolic link counts; a missing input by its place), a
// file in the installation folder, this program, or a file the run writes
// itself. The message names both files.
std::string CsvRefusal(const std::string &csv, const RunFiles &files);

}  // namespace qorhost

#endif
