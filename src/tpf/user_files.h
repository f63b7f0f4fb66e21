// The two kinds of user data file that the transport engines read when a user
// rank is set up: a coefficient file (a 0D table) and a law file whose first
// line is an expression.
#ifndef QOR_TPF_USER_FILES_H
#define QOR_TPF_USER_FILES_H

#include <vector>

namespace tpf {

// Reads the numbers of a 0D table file and copies the first `needed` of them
// to `out` (a longer file gives its first ones). A file that cannot be read
// prints `unreadable` on the error stream; one with fewer numbers prints
// "Not enough coefficients (%d) read in %s.\n%d coefficients are needed.\n ".
// Both return false, leaving `out` untouched.
bool ReadCoefficients(const char *file, int needed, double *out, const char *unreadable);

// The first line of a law file, at most size - 1 characters, without its line
// end: the expression language takes no line feed or carriage return. False
// after the reader's message when the file gives no line.
bool ReadLawLine(const char *file, int size, std::vector<char> &line);

}  // namespace tpf

#endif
