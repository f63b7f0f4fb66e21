// The derivative entry points of the expression store. Each derivative tree
// is built at its first request, simplified and kept in its expression's
// entry until the expression is emptied; it is evaluated like the expression
// itself but holds its own branches.
#include <cstdlib>

#include "expressions/expressions.h"
#include "runtime/discontinuities/discontinuity.h"
#include "runtime/messages.h"

namespace {

void PrintInvalidId(const char *caller, int id) {
  qorfprintf(stderr, "Call to %s with invalid index %d\n", caller, id);
  qorfprintf(stderr, "No binary tree created with this index\n");
}

BinaryTree **NewSlots(long count, const char *caller) {
  auto *slots = static_cast<BinaryTree **>(std::calloc(static_cast<size_t>(count), sizeof(BinaryTree *)));
  if (slots == nullptr) MemoryError(caller);
  return slots;
}

// The simplified derivative of `tree` with respect to variable k (0-based).
qor::TreePtr SimplifiedDerivative(const BinaryTree *tree, int k) {
  qor::TreePtr derivative(DifferentiateBinaryTree(tree, k, nullptr));
  LocalSimplifyTree(derivative.get());
  return derivative;
}

// The kept first derivative for 1-based k in [1, nvars], built if missing.
BinaryTree *FirstDerivative(MasterExp *entry, int k) {
  if (entry->firstDerivatives == nullptr) entry->firstDerivatives = NewSlots(entry->nvars, "expevald");
  BinaryTree *&slot = entry->firstDerivatives[k - 1];
  if (slot == nullptr) slot = SimplifiedDerivative(entry->tree, k - 1).release();
  return slot;
}

// The kept second derivative for 1-based indexes in [1, nvars], either
// order, built if missing: the derivative with respect to the smaller index,
// simplified, differentiated with respect to the larger and simplified again.
BinaryTree *SecondDerivative(MasterExp *entry, int k1, int k2) {
  const long n = entry->nvars;
  const long i = k1 <= k2 ? k1 : k2;
  const long j = k1 <= k2 ? k2 : k1;
  if (entry->secondDerivatives == nullptr) entry->secondDerivatives = NewSlots(n * (n + 1) / 2, "expevald2");
  // The packed upper triangle, row by row.
  BinaryTree *&slot = entry->secondDerivatives[(i - 1) * n + j - i * (i - 1) / 2 - 1];
  if (slot == nullptr) {
    const qor::TreePtr first = SimplifiedDerivative(entry->tree, static_cast<int>(i - 1));
    slot = SimplifiedDerivative(first.get(), static_cast<int>(j - 1)).release();
  }
  return slot;
}

// Evaluates a kept tree as expeval_ evaluates the expression itself.
int EvaluateKept(MasterExp *entry, BinaryTree *tree, double *vars, double *value) {
  const int quiet = GetForest()->quietLevel;
  int ok = 1;
  int crossing = 0;
  const double v = EvaluateTree(tree, vars, &ok, &crossing, quiet);
  if (value) *value = v;
  if (!ok && quiet <= 1) ShowTokensAndValues(entry, vars, stderr);
  if (crossing) disloc_(&crossing);
  return ok;
}

}  // namespace

extern "C" {

int expevald_(int *id, int *k, double *vars, double *value) {
  MasterExp *entry = id ? GetMasterExp(*id) : nullptr;
  if (entry == nullptr) {
    PrintInvalidId("expevald", id ? *id : -1);
    return 0;
  }
  const int index = k ? *k : 0;
  if (index < 1 || index > entry->nvars) {
    qorfprintf(stderr, "Call to expevald with invalid derivation index %d\n", index);
    return 0;
  }
  return EvaluateKept(entry, FirstDerivative(entry, index), vars, value);
}

int expevald2_(int *id, int *k, double *vars, double *value) {
  MasterExp *entry = id ? GetMasterExp(*id) : nullptr;
  if (entry == nullptr) {
    PrintInvalidId("expevald2", id ? *id : -1);
    return 0;
  }
  const int k1 = k ? k[0] : 0;
  const int k2 = k ? k[1] : 0;
  if (k1 < 1 || k1 > entry->nvars || k2 < 1 || k2 > entry->nvars) {
    qorfprintf(stderr, "Call to expevald2 with invalid derivation indexes (%d and %d)\n", k1, k2);
    return 0;
  }
  return EvaluateKept(entry, SecondDerivative(entry, k1, k2), vars, value);
}

}  // extern "C"
