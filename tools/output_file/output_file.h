// How the generators write their files: an output that would replace one of
// the files the run reads is refused before anything is written, and an
// output is replaced whole or not at all.
#ifndef QOR_TOOLS_OUTPUT_FILE_H
#define QOR_TOOLS_OUTPUT_FILE_H

#include <span>
#include <string>
#include <string_view>

namespace qortools {

// A file a run writes, with the option (or word) of the command line that
// names it, for the messages.
struct Output {
  std::string option;
  std::string path;
};

// Why these outputs cannot be written, or "" when they can: an output that is
// an existing input file (compared by device and inode, so another spelling,
// a hard link or a symbolic link of the input counts), the running program
// itself, or the same file as another output. Inputs that do not exist are
// passed over (the read reports them).
std::string OverwriteRefusal(std::span<const Output> outputs,
                             std::span<const std::string> inputs);

// Whether two names lead to one file: to one existing file (device and inode,
// so another spelling, a hard link or a symbolic link counts) or, neither
// existing yet, to one place.
bool SameFile(const std::string &a, const std::string &b);

// The running program's file, for the messages that refuse to write over it.
std::string ProgramPath();

// Writes text to path whole: into a new file beside it that is renamed over
// it once written and synced, so a run that fails or is killed midway leaves
// an earlier file as it was (a killed run may leave its hidden ".NAME.XXXXXX"
// beside it). A symbolic link is written through (the link stays, its target
// is replaced); a replaced file keeps its permissions (a read-only one is
// refused), a new one gets those the umask gives; another hard link of a
// replaced file keeps the earlier content. A device or pipe is written in
// place. Throws std::runtime_error "cannot write PATH: reason".
void WriteWhole(const std::string &path, std::string_view text);

}  // namespace qortools

#endif
