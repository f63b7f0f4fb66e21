// Creation of string objects: the text is tried as an expression first and
// only then read as a table file, whose format decides what is built behind
// the id (a multi-spline for T1D and T3D tables, an n-D interpolation for
// grids, a response-surface model).
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "expressions/expressions.h"
#include "runtime/qorutils.h"
#include "tables/response_surfaces/rsm.h"
#include "tables/spline_services.h"
#include "tables/string_objects.h"
#include "tables/table_files.h"
#include "tables/table_files/table_reader_support.h"

namespace {

constexpr int kInterpConstant = 1;
constexpr int kInterpLinear = 2;
constexpr int kInterpCubic = 3;
constexpr int kMaxAxes = 8;

// The caller's table arguments, with zeros standing in for arrays a caller
// left out, so that a missing array is refused by the spline's own checks
// instead of being read through a null pointer.
struct TableArguments {
  // Declared first: the pointers below may point into them, and members are
  // made in the order they are declared.
  std::array<int, 2 * kMaxAxes> zeroInts{};
  std::array<double, 2 * kMaxAxes> zeroReals{};
  int ownDim = -1;

  int *dim;
  int interp;
  const int *bounds;
  const int *ends;
  const double *slopes;
  int disc;
  char **units;

  TableArguments(int *dimension, const int *interpolation, const int *boundaries,
                 const int *endModes, const double *endSlopes, const int *flag,
                 char **expectedUnits)
      : dim(dimension != nullptr ? dimension : &ownDim),
        interp(interpolation != nullptr ? *interpolation : 0),
        bounds(boundaries != nullptr ? boundaries : zeroInts.data()),
        ends(endModes != nullptr ? endModes : zeroInts.data()),
        slopes(endSlopes != nullptr ? endSlopes : zeroReals.data()),
        disc(flag != nullptr ? *flag : 0),
        units(expectedUnits) {}
  TableArguments(const TableArguments &) = delete;
  TableArguments &operator=(const TableArguments &) = delete;

  bool Cubic() const { return interp == kInterpCubic; }
  // The curves in x of T1D and T3D tables: their end modes and type.
  int LeftMode() const { return Cubic() ? ends[0] : bounds[0]; }
  int RightMode() const { return Cubic() ? ends[1] : bounds[1]; }
  int CurveType() const { return Cubic() ? 1 : 0; }
};

// The arrays a table reader hands out (allocated with malloc) are held in a
// CArray, so they are freed however the creation ends.
using qor::tables::CArray;

bool DimensionMatches(int *dim, int expected) {
  if (*dim >= 0 && *dim != expected) {
    qorfprintf(stderr,
               "\nError in strinit: table dimension (%d) does not correspond to input value "
               "(dim=%d).\n",
               expected, *dim);
    return false;
  }
  *dim = expected;
  return true;
}

int CreateT1d(const char *text, TableArguments &a) {
  if (!DimensionMatches(a.dim, 2)) return -1;
  CArray<int> counts;
  CArray<double> x, y, u;
  const int slices = rtablemd_(text, &counts.data, &x.data, &y.data, &u.data, a.units);
  if (slices < 1) return -1;
  const int leftMode = a.LeftMode();
  const int rightMode = a.RightMode();
  const int type = a.CurveType();
  const int id =
      msplinit_(&slices, counts.data, x.data, y.data, u.data, &a.bounds[2], &a.bounds[3], &a.bounds[0],
                &a.slopes[0], &a.bounds[1], &a.slopes[1], &leftMode, &rightMode, &type);
  if (id < 0) {
    qorfprintf(stderr, "\nError in strinit: unable to create multi 1D spline.\n");
    return -1;
  }
  return ExpressInit(id, XPRESS_TABLE, 2, 1, TABLE_FORMAT_T1D, a.disc);
}

int CreateT3d(const char *text, TableArguments &a) {
  if (!DimensionMatches(a.dim, 3)) return -1;
  CArray<int> counts, slicesPerPart;
  CArray<double> x, y, z, u;
  int parts = 0;
  const int slices =
      rtablem3d_(text, &parts, &counts.data, &slicesPerPart.data, &x.data, &y.data, &z.data, &u.data, a.units);
  if (slices < 1) return -1;
  const int leftMode = a.LeftMode();
  const int rightMode = a.RightMode();
  const int type = a.CurveType();
  const int id = m3dsplinit_(&parts, &slices, counts.data, slicesPerPart.data, x.data, y.data, z.data, u.data,
                             &a.bounds[2], &a.bounds[3], &a.bounds[0], &a.slopes[0], &a.bounds[1],
                             &a.slopes[1], &leftMode, &rightMode, &type);
  if (id < 0) {
    qorfprintf(stderr, "\nError in strinit: unable to create 3D multi 1D spline.\n");
    return -1;
  }
  return ExpressInit(id, XPRESS_TABLE, 3, 1, TABLE_FORMAT_T3D, a.disc);
}

int CreateNd(const char *text, int format, TableArguments &a) {
  if (a.disc != 0 && a.disc != 1) {
    qorfprintf(stderr, "\nError in strinit: discontinuity flag must be in range [0,1].\n");
    return -1;
  }
  CArray<int> points;
  CArray<double> axes, values;
  if (rtablend_(text, a.dim, &points.data, &axes.data, &values.data, a.units) == 0) return -1;
  const int n = *a.dim;
  std::vector<const double *> axis(static_cast<std::size_t>(n > 0 ? n : 0));
  std::size_t offset = 0;
  for (int i = 0; i < n; ++i) {
    axis[static_cast<std::size_t>(i)] = axes.data + offset;
    offset += static_cast<std::size_t>(points.data[i]);
  }
  int id = -1;
  switch (a.interp) {
    case kInterpConstant:
      id = csplinitnd_(a.dim, points.data, axis.data(), values.data, a.bounds, &a.disc);
      break;
    case kInterpLinear:
      id = lsplinitnd_(a.dim, points.data, axis.data(), values.data, a.bounds, &a.disc);
      break;
    case kInterpCubic:
      id = splinitnd_(a.dim, points.data, axis.data(), values.data, a.bounds, a.slopes, a.ends, &a.disc);
      break;
    default:
      qorfprintf(stderr, "\nAllowed values for interpolation type are %d,%d or %d.\n",
                 kInterpConstant, kInterpLinear, kInterpCubic);
      break;
  }
  if (id < 0) {
    qorfprintf(stderr, "\nError in strinit: unable to create spline.\n");
    qorfprintf(stderr, "\nPlease check data from file '%s'\n", text);
    return -1;
  }
  return ExpressInit(id, XPRESS_TABLE, n, 1, format, a.disc);
}

int CreateResponseSurface(const char *text, const TableArguments &a) {
  int nf = 0;
  int nr = 1;  // until the file's response section says otherwise
  int order = -1;
  double ***blocks = nullptr;
  if (rsmread_(text, &nf, &nr, nullptr, nullptr, &blocks, nullptr, nullptr, &order) == 0) {
    return -1;
  }
  const int id = rsminit_(&order, &nf, &nr, blocks, nullptr, nullptr);
  rsmfreelist_(&order, &nf, &nr, blocks);
  if (id < 0) {
    qorfprintf(stderr, "\nError in strinit: unable to create response surface model.\n");
    qorfprintf(stderr, "\nPlease check data from file '%s'\n", text);
    return -1;
  }
  return ExpressInit(id, XPRESS_RESPONSE_SURFACE, nf, nr, TABLE_FORMAT_RSM, a.disc);
}

int CreateFromFile(const char *text, int nvars, char **names, TableArguments &a) {
  qorprintf("\nTry to read the file %s\n", text);
  int format = GetTableFormat(text);
  if (format == TABLE_FORMAT_UNKNOWN && *a.dim > 0) format = DimToTableFormat_(a.dim);
  if (format >= TABLE_FORMAT_1D && format <= TABLE_FORMAT_8D) return CreateNd(text, format, a);
  switch (format) {
    case TABLE_FORMAT_T1D:
      return CreateT1d(text, a);
    case TABLE_FORMAT_T3D:
      return CreateT3d(text, a);
    case TABLE_FORMAT_RSM:
      return CreateResponseSurface(text, a);
    case TABLE_FORMAT_XY:
      qorfprintf(stderr, "\nError in strinit: XY table format not handled yet.\n");
      return -1;
    case TABLE_FORMAT_UNKNOWN:
      qorfprintf(stderr, "\nError in strinit: unable to determine table format.\n");
      return -1;
    case TABLE_FORMAT_UNOPENED: {
      qorfprintf(stderr, "\nError in strinit: unable to open file '%s'.\n", text);
      // Parsed again only for its error messages, which tell the user what
      // is wrong if the text was meant as an expression.
      int again = CheckExpression(text, nvars, names);
      if (again >= 0) expfree_(&again);
      qorfprintf(stderr,
                 "\nError in strinit: unable to interpret the string '%s' as an expression or a "
                 "filename.\n",
                 text);
      return -1;
    }
    default:
      return -1;  // 0D and multi-line tables stand for no function
  }
}

}  // namespace

extern "C" int strinitu_(const char *text, int *dim, char **names, int *nvars, int *interp,
                         int *bounds, int *ends, double *slopes, int *disc, char **units) {
  if (text == nullptr) return -1;
  const int variables = nvars != nullptr ? *nvars : 0;
  int expression = CheckExpressionQuietly(nullptr, text, variables, names, 1);
  TableArguments arguments(dim, interp, bounds, ends, slopes, disc, units);
  if (expression >= 0) {
    if (variables > XPRESS_MAX_VALUES) {
      qorfprintf(stderr,
                 "\nError in strinit: the number of variables in the expression is limited to "
                 "%d.\n",
                 XPRESS_MAX_VALUES);
      expfree_(&expression);
      return -1;
    }
    return ExpressInit(expression, XPRESS_EXPRESSION, variables, 1, -1, arguments.disc);
  }
  return CreateFromFile(text, variables, names, arguments);
}

extern "C" int strinit_(const char *text, int *dim, char **names, int *nvars, int *interp,
                        int *bounds, int *ends, double *slopes, int *disc) {
  return strinitu_(text, dim, names, nvars, interp, bounds, ends, slopes, disc, nullptr);
}
