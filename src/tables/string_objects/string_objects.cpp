// The store of string objects and their evaluation: each call dispatches on
// the kind of the object behind the id (expression, table, response surface)
// and, for tables, on the table's format (T1D and T3D multi-splines have
// their own evaluators; every other table is an n-D interpolation).
#include "tables/string_objects.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/spline_services.h"

namespace {

// Format numbers of T1D and T3D tables as stored in Xpress::format.
constexpr int kFormatT1D = 8;
constexpr int kFormatT3D = 11;
// Passed as the response index to every response-surface evaluator call.
constexpr int kAllResponses = -1;

class XpressStore {
 public:
  // The end-of-run release is registered whenever the store is empty, so after ExpressFree the
  // next run registers it again. A push_back can move the array, so pointers from Find must not be
  // kept across an Append.
  int Append(const Xpress &object) {
    if (objects_.empty()) QorInstallAtEnd(&ReleaseAtEnd, 0);
    objects_.push_back(object);
    return static_cast<int>(objects_.size()) - 1;
  }
  void Clear() { std::vector<Xpress>().swap(objects_); }
  // Ids are positions in the array, and anything outside [0, Count()) yields nullptr.
  Xpress *Find(int id) {
    if (id < 0 || id >= Count()) return nullptr;
    return &objects_[static_cast<std::size_t>(id)];
  }
  int Count() const { return static_cast<int>(objects_.size()); }

 private:
  static void ReleaseAtEnd(int /*status*/, int /*argument*/) { ExpressFree(); }
  std::vector<Xpress> objects_;
};

// The one process-wide store behind every string-object id.
XpressStore xpress;

// The object of *id, or nullptr after the evaluator's invalid-id lines.
Xpress *CheckedObject(const char *caller, const int *id) {
  Xpress *object = xpress.Find(*id);
  if (object == nullptr) {
    qorfprintf(stderr, "Call to %s with an invalid index %d\n", caller, *id);
    qorfprintf(stderr, "No expression structure or spline has been created with this index\n");
  }
  return object;
}

// Expressions and response surfaces return their evaluator's result. T1D and T3D tables read x, y
// (and z) from inputs[0..2], write only out[0] and always return 1. Every other table goes to the
// n-D evaluator.
int Evaluate(Xpress &object, double *inputs, double *out) {
  switch (object.kind) {
    case XPRESS_EXPRESSION:
      return expeval_(&object.id, inputs, out);
    case XPRESS_RESPONSE_SURFACE:
      return rsmeval_(&object.id, &kAllResponses, inputs, out);
    default:
      break;
  }
  if (object.format == kFormatT1D) {
    out[0] = getmspl_(&object.id, &inputs[0], &inputs[1], &object.disc);
    return 1;
  }
  if (object.format == kFormatT3D) {
    out[0] = getm3dspl_(&object.id, &inputs[0], &inputs[1], &inputs[2], &object.disc);
    return 1;
  }
  return spleval_(&object.id, inputs, out);
}

// Directions count from 1. A T1D table accepts 1 or 2 and a T3D table 1 to 3. Any other direction
// writes 0 to out[0] and returns 0 without a message.
int EvaluateSlope(Xpress &object, int *direction, double *inputs, double *out) {
  switch (object.kind) {
    case XPRESS_EXPRESSION:
      return expevald_(&object.id, direction, inputs, out);
    case XPRESS_RESPONSE_SURFACE:
      return rsmevald_(&object.id, &kAllResponses, direction, inputs, out);
    default:
      break;
  }
  const int *flag = &object.disc;
  if (object.format == kFormatT1D) {
    if (*direction == 1) {
      out[0] = getmspdx_(&object.id, &inputs[0], &inputs[1], flag);
    } else if (*direction == 2) {
      out[0] = getmspdy_(&object.id, &inputs[0], &inputs[1], flag);
    } else {
      out[0] = 0.0;
      return 0;
    }
    return 1;
  }
  if (object.format == kFormatT3D) {
    if (*direction == 1) {
      out[0] = getm3dspdx_(&object.id, &inputs[0], &inputs[1], &inputs[2], flag);
    } else if (*direction == 2) {
      out[0] = getm3dspdy_(&object.id, &inputs[0], &inputs[1], &inputs[2], flag);
    } else if (*direction == 3) {
      out[0] = getm3dspdz_(&object.id, &inputs[0], &inputs[1], &inputs[2], flag);
    } else {
      out[0] = 0.0;
      return 0;
    }
    return 1;
  }
  return splevald_(&object.id, direction, inputs, out);
}

// The pointer-list evaluators copy through arrays of this many values.
using ValueArray = std::array<double, XPRESS_MAX_VALUES>;

// False, after a message, for an object whose inputs or outputs would not
// fit in those arrays.
bool FitsValueArrays(const char *caller, const int *id, const Xpress &object) {
  // Negative counts are refused too, since they would make the copy loops meaningless.
  if (object.inputs <= XPRESS_MAX_VALUES && object.outputs <= XPRESS_MAX_VALUES &&
      object.inputs >= 0 && object.outputs >= 0) {
    return true;
  }
  qorfprintf(stderr, "\nError in %s: the object %d has more than %d inputs or outputs.\n", caller,
             *id, XPRESS_MAX_VALUES);
  return false;
}

// The va_list is passed by reference, so GiveOutputs continues from the argument after the last
// input pointer. TakeInputs must therefore run first.
void TakeInputs(va_list &arguments, const Xpress &object, ValueArray &inputs) {
  for (int i = 0; i < object.inputs; ++i)
    inputs[static_cast<std::size_t>(i)] = *va_arg(arguments, double *);
}

void GiveOutputs(va_list &arguments, const Xpress &object, const ValueArray &outputs) {
  for (int i = 0; i < object.outputs; ++i)
    *va_arg(arguments, double *) = outputs[static_cast<std::size_t>(i)];
}

}  // namespace

namespace qor::tables {

const Xpress *FindXpress(int id) { return xpress.Find(id); }
int XpressCount() { return xpress.Count(); }

}  // namespace qor::tables

// On allocation failure MemoryError is called, and -1 is returned if it comes back.
extern "C" int ExpressInit(int id, int kind, int inputs, int outputs, int format, int disc) {
  try {
    return xpress.Append(Xpress{id, kind, inputs, outputs, format, disc});
  } catch (const std::bad_alloc &) {
    MemoryError("ExpressInit");
  }
  return -1;
}

extern "C" void ExpressFree(void) { xpress.Clear(); }

extern "C" int streval_(int *id, double *inputs, double *out) {
  Xpress *object = CheckedObject("streval", id);
  return object != nullptr ? Evaluate(*object, inputs, out) : 0;
}

// For an object with two inputs and one output the call is strevalv_(&id, &x, &y, &out). Values
// are copied into zeroed local arrays, and results are copied out only after the evaluation.
extern "C" int strevalv_(int *id, ...) {
  Xpress *object = CheckedObject("strevalv", id);
  if (object == nullptr || !FitsValueArrays("strevalv", id, *object)) return 0;
  ValueArray inputs{};
  ValueArray outputs{};
  va_list arguments;
  va_start(arguments, id);
  TakeInputs(arguments, *object, inputs);
  const int result = Evaluate(*object, inputs.data(), outputs.data());
  GiveOutputs(arguments, *object, outputs);
  va_end(arguments);
  return result;
}

extern "C" int strevald_(int *id, int *direction, double *inputs, double *out) {
  Xpress *object = CheckedObject("strevald", id);
  return object != nullptr ? EvaluateSlope(*object, direction, inputs, out) : 0;
}

extern "C" int strevalvd_(int *id, int *direction, ...) {
  Xpress *object = CheckedObject("strevalvd", id);
  if (object == nullptr || !FitsValueArrays("strevalvd", id, *object)) return 0;
  ValueArray inputs{};
  ValueArray outputs{};
  va_list arguments;
  va_start(arguments, direction);
  TakeInputs(arguments, *object, inputs);
  const int result = EvaluateSlope(*object, direction, inputs.data(), outputs.data());
  GiveOutputs(arguments, *object, outputs);
  va_end(arguments);
  return result;
}

// Second derivatives exist for expressions, response surfaces and n-D tables. T1D and T3D tables
// write 0 to out[0] and return 0 after a message.
extern "C" int strevald2_(int *id, int *directions, double *inputs, double *out) {
  Xpress *object = CheckedObject("strevald2", id);
  if (object == nullptr) return 0;
  switch (object->kind) {
    case XPRESS_EXPRESSION:
      return expevald2_(&object->id, directions, inputs, out);
    case XPRESS_RESPONSE_SURFACE:
      return rsmevald2_(&object->id, &kAllResponses, directions, inputs, out);
    default:
      break;
  }
  if (object->format == kFormatT1D || object->format == kFormatT3D) {
    qorfprintf(stderr, "Second derivative not implemented for %s table.\n",
               object->format == kFormatT1D ? "T1D" : "T3D");
    out[0] = 0.0;
    return 0;
  }
  return splevald2_(&object->id, directions, inputs, out);
}
