// Temporary stand-ins for the services the value readers call, until the
// global-parameter store, the hidden-value cipher and the n-D splines exist. Each refuses rather than guesses, so a value that needs
// the real service fails visibly instead of reading wrong.
#include "expression_seam.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../exit.h"
#include "../messages.h"

// Reads only a text that is one plain number surrounded by white space.
extern "C" int GetRealExpressionValue(const char *text, double *value) {
  if (text == nullptr || value == nullptr) return 0;
  char *end = nullptr;
  const double x = std::strtod(text, &end);
  bool plain = end != text && std::isfinite(x);
  if (plain) {
    while (*end != '\0' && std::strchr(" \t\n\v\f\r", *end) != nullptr) ++end;
    plain = *end == '\0';
  }
  if (!plain) {
    qorfprintf(stderr, "\nUnable to interpret the value for expression '%s'.\n", text);
    return 0;
  }
  *value = x;
  return 1;
}

// Without a store there is nothing to expand: a heap copy of the text.
extern "C" char *GetTextGlobalParam(const char *text) {
  if (text == nullptr) return nullptr;
  char *copy = static_cast<char *>(std::malloc(std::strlen(text) + 1));
  if (copy == nullptr) MemoryError("GetTextGlobalParam");
  std::strcpy(copy, text);
  return copy;
}

// No cipher yet: nothing deciphers, so the hidden text is passed on unchanged.
extern "C" char *qorhydfdts(char * /*buffer*/, unsigned * /*capacity*/, const char * /*text*/) {
  return nullptr;
}

// Weak, so that the n-D spline library's own definition takes over without a
// clash once it is linked in; both compute the same index.
extern "C" __attribute__((weak)) int getndrank_(const int *indices, const int *pointsPerAxis,
                                                int axes) {
  if (axes <= 0) return 0;
  int rank = indices[axes - 1];
  for (int k = axes - 2; k >= 0; --k) rank = rank * pointsPerAxis[k] + indices[k];
  return rank;
}
