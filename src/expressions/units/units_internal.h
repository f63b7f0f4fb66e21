// Helpers shared by the units sources; not part of the C interface.
#ifndef QOR_UNITS_INTERNAL_H
#define QOR_UNITS_INTERNAL_H

#include <string>
#include <string_view>
#include <vector>

#include "expressions/units/units.h"
#include "runtime/heap_copy.h"

namespace qor::units {

// The process's database, or nullptr when none is read in this run.
UnitsManager *CurrentManager();

// A malloc'ed copy of text, or nullptr when the allocation fails.
using ::qor::HeapCopy;

// The domain of the database that holds both names, or nullptr.
QORUnitDomain *DomainHoldingBoth(UnitsManager *manager, const char *a, const char *b);

// Evaluates text over the named variables through the expression store: true
// with *value set, false when the text does not parse, does not evaluate or
// gives a value that is not finite (the caller prints its own message).
bool EvaluateOver(const std::string &text, const std::vector<std::string> &names,
                  const std::vector<double> &values, double *value);

}  // namespace qor::units

#endif
