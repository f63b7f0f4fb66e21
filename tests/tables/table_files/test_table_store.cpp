// The in-memory table stores: copies in and out, lookup by name and origin,
// dimension checks and the end of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../table_files_fixture.h"

namespace {

using qortest::FreeAll;
using qortest::TableFilesTest;
using qortest::Values;
using V = std::vector<double>;
using I = std::vector<int>;

TEST_F(TableFilesTest, TwoAxisTableTakenBackWholeOrRefusedForAnotherDimension) {
  double x[2] = {0, 1}, y[3] = {5, 6, 7}, z[6] = {1, 2, 3, 4, 5, 6};
  // Adds return the running count of entries in the store; this is the first entry.
  EXPECT_EQ(rtable2d_add("t2", 2, 3, x, y, z), 1);
  x[0] = 99;  // the store holds its own copy
  int nx = 0, ny = 0;
  double *rx = nullptr, *ry = nullptr, *rz = nullptr;
  // Returns the value count nx × ny = 2 × 3 = 6 and hands out freshly allocated axis and value
  // arrays, which the caller frees.
  EXPECT_EQ(rtable2d_from_memory("t2", &nx, &ny, &rx, &ry, &rz, TABLE_ORIGIN_GIVEN), 6);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, 3);
  EXPECT_EQ(Values(rx, 2), V({0, 1}));
  EXPECT_EQ(Values(ry, 3), V({5, 6, 7}));
  EXPECT_EQ(Values(rz, 6), V({1, 2, 3, 4, 5, 6}));
  rz[0] = -1;  // and hands out new copies
  FreeAll(rx, ry, rz);
  // The -1 written into the previous copy does not reach the store: a second read still gets 1.
  EXPECT_EQ(rtable2d_from_memory("t2", &nx, &ny, &rx, &ry, &rz, TABLE_ORIGIN_GIVEN), 6);
  EXPECT_EQ(rz[0], 1);
  FreeAll(rx, ry, rz);

  int dim = 3, *points = nullptr;
  double *axes = nullptr, *values = nullptr;
  // The N-axis reader asked for 3 axes refuses this 2-axis entry. It returns -1, prints both
  // dimensions and leaves every output pointer null.
  EXPECT_EQ(rtablend_from_memory("t2", &dim, &points, &axes, &values, nullptr,
                                 TABLE_ORIGIN_GIVEN),
            -1);
  EXPECT_EQ(err(), "Table dimension does not correspond to requested value (3 and 2).\n");
  EXPECT_TRUE(points == nullptr && axes == nullptr && values == nullptr);
  // With dim 0 the read accepts the stored entry and reports its dimension, 2.
  dim = 0;
  EXPECT_EQ(rtablend_from_memory("t2", &dim, &points, &axes, &values, nullptr,
                                 TABLE_ORIGIN_GIVEN),
            6);
  EXPECT_EQ(dim, 2);
  // The axes come back joined: the 2 x values, then the 3 y values.
  EXPECT_EQ(Values(axes, 5), V({0, 1, 5, 6, 7}));
  FreeAll(points, axes, values);
  EXPECT_EQ(rtablend_exist("t2", &dim), 1);
  // The dimension pointer may be null when only the name matters.
  EXPECT_EQ(rtablend_exist("t2", nullptr), 1);
  EXPECT_EQ(rtablend_exist("t3", &dim), 0);
}

TEST_F(TableFilesTest, FirstMatchByNameAndOrigin) {
  double a[1] = {1}, b[1] = {2}, c[1] = {3};
  EXPECT_EQ(rtable0d_add("v", 1, a), 1);
  // Adding under an existing name appends, so the count goes 1, 2, 3.
  EXPECT_EQ(rtable0d_add("v", 1, b), 2);  // no replacement: a second entry
  EXPECT_EQ(rtable0d_add2("v", 1, c, nullptr, TABLE_ORIGIN_FILE), 3);
  int n = 0;
  double *v = nullptr;
  // The lookup returns the first given entry, so it gets 1 and not the later 2.
  EXPECT_EQ(rtable0d_from_memory("v", &n, &v, TABLE_ORIGIN_GIVEN), 1);
  EXPECT_EQ(v[0], 1);
  FreeAll(v);
  // Asking for file origin skips both given entries and finds the third.
  EXPECT_EQ(rtable0d_from_memory("v", &n, &v, TABLE_ORIGIN_FILE), 1);
  EXPECT_EQ(v[0], 3);
  FreeAll(v);
  EXPECT_EQ(rtable0d_from_memory("V", &n, &v, TABLE_ORIGIN_GIVEN), -1);  // exact names
  // A failed lookup sets the count to -1 and leaves the pointer null.
  EXPECT_EQ(n, -1);
  EXPECT_EQ(v, nullptr);

  // Given and file entries share one count, so this entry is number 4.
  EXPECT_EQ(rtable0d_add2("cached", 1, a, nullptr, TABLE_ORIGIN_FILE), 4);
  EXPECT_EQ(rtable0d_exist("cached"), 0);  // exists asks for given tables only
  EXPECT_EQ(rtable0d_exist("v"), 1);
}

TEST_F(TableFilesTest, TakeHandsTheEntryUnitsToTheHeader) {
  int counts[2] = {1, 1};
  double x[2] = {0, 1}, y[2] = {2, 3}, u[2] = {4, 5};
  char *units[] = {const_cast<char *>("kg"), nullptr, const_cast<char *>("m")};
  // Three units are passed, the middle one null. They stay in place by position.
  rtablemd_add2("s", 2, counts, x, y, u, units, TABLE_ORIGIN_FILE);
  TableHeader *h = NewTableHeader();
  // The header starts with room for 7 units so the test can show the read replaces that size
  // instead of keeping it.
  ResizeTableHeaderUnits(h, 7);  // replaced by the entry's units
  int *rc = nullptr;
  double *rx = nullptr, *ry = nullptr, *ru = nullptr;
  // Returns 2 here, the length of the u array handed back.
  EXPECT_EQ(rtablemd_from_memory("s", &rc, &rx, &ry, &ru, h, TABLE_ORIGIN_FILE), 2);
  ASSERT_EQ(h->unitCount, 3);
  EXPECT_STREQ(h->units[0], "kg");
  EXPECT_EQ(h->units[1], nullptr);
  EXPECT_STREQ(h->units[2], "m");
  EXPECT_EQ(Values(rc, 2), I({1, 1}));
  EXPECT_EQ(Values(ru, 2), V({4, 5}));
  FreeAll(rc, rx, ry, ru);
  // The entry was stored with file origin, so exist, which looks at given tables only, reports 0.
  EXPECT_EQ(rtablemd_exist("s"), 0);
  FreeTableHeader(h);
}

TEST_F(TableFilesTest, T3DEntryRoundTrip) {
  int counts[3] = {1, 2, 1}, perPart[2] = {2, 1};
  double x[4] = {0, 1, 2, 3}, y[3] = {4, 5, 6}, z[2] = {7, 8}, u[4] = {9, 10, 11, 12};
  // 2 parts and 3 counts: counts has 3 entries and perPart has 2.
  EXPECT_EQ(rtablem3d_add("p", 2, 3, counts, perPart, x, y, z, u, nullptr), 1);
  EXPECT_EQ(rtablem3d_exist("p"), 1);
  int parts = 0, *rc = nullptr, *rp = nullptr;
  double *rx = nullptr, *ry = nullptr, *rz = nullptr, *ru = nullptr;
  // Returns 3, the second size given to rtablem3d_add.
  EXPECT_EQ(rtablem3d_from_memory("p", &parts, &rc, &rp, &rx, &ry, &rz, &ru, nullptr,
                                  TABLE_ORIGIN_GIVEN),
            3);
  EXPECT_EQ(parts, 2);
  EXPECT_EQ(Values(rc, 3), I({1, 2, 1}));
  EXPECT_EQ(Values(rp, 2), I({2, 1}));
  EXPECT_EQ(Values(rx, 4), V({0, 1, 2, 3}));
  EXPECT_EQ(Values(ry, 3), V({4, 5, 6}));
  EXPECT_EQ(Values(rz, 2), V({7, 8}));
  EXPECT_EQ(Values(ru, 4), V({9, 10, 11, 12}));
  FreeAll(rc, rp, rx, ry, rz, ru);
}

TEST_F(TableFilesTest, OneAndThreeAxisEntriesAreNDEntries) {
  double x[2] = {1, 2}, y[2] = {3, 4};
  char *units[] = {const_cast<char *>("K"), const_cast<char *>("bar")};
  rtable1d_add2("c", 2, x, y, units, TABLE_ORIGIN_FILE);
  TableHeader *h = NewTableHeader();
  int n = 0;
  double *rx = nullptr, *ry = nullptr;
  // A 1-axis entry is read back with the units of its two columns in the header.
  EXPECT_EQ(rtable1d_from_memory("c", &n, &rx, &ry, h, TABLE_ORIGIN_FILE), 2);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(Values(rx, 2), V({1, 2}));
  ASSERT_EQ(h->unitCount, 2);
  EXPECT_STREQ(h->units[1], "bar");
  FreeAll(rx, ry);
  FreeTableHeader(h);

  double ax[1] = {1}, ay[2] = {2, 3}, az[2] = {4, 5}, v[4] = {6, 7, 8, 9};
  // 1 × 2 × 2 = 4 values.
  rtable3d_add("g", 1, 2, 2, ax, ay, az, v);
  int nx = 0, ny = 0, nz = 0;
  double *rz = nullptr, *rv = nullptr;
  EXPECT_EQ(rtable3d_from_memory("g", &nx, &ny, &nz, &rx, &ry, &rz, &rv, TABLE_ORIGIN_GIVEN), 4);
  EXPECT_EQ(nz, 2);
  EXPECT_EQ(Values(rz, 2), V({4, 5}));
  EXPECT_EQ(Values(rv, 4), V({6, 7, 8, 9}));
  FreeAll(rx, ry, rz, rv);
  // The 3-axis entry is found by the 1-axis reader but refused for its dimension, with n set to
  // -1.
  EXPECT_EQ(rtable1d_from_memory("g", &n, &rx, &ry, nullptr, TABLE_ORIGIN_GIVEN), -1);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(err(), "Table dimension does not correspond to requested value (1 and 3).\n");
}

TEST_F(TableFilesTest, MultiLineAndXYEntries) {
  char *lines[] = {const_cast<char *>("# a"), const_cast<char *>("b")};
  EXPECT_EQ(rtable_multi_line_add("ml", lines, 2), 1);
  int count = 0, skip = 1;
  // skip 1 drops "# a", leaving one line.
  char **got = rtableml_from_memory("ml", &count, &skip, TABLE_ORIGIN_GIVEN);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(got[0], "b");
  FreeStringList(got, count);
  skip = 0;
  got = rtableml_from_memory("ml", &count, &skip, TABLE_ORIGIN_GIVEN);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(got[0], "# a");
  FreeStringList(got, count);
  // The entry was given, so a file-origin lookup finds nothing: it returns a null list and count
  // -1.
  EXPECT_EQ(rtableml_from_memory("ml", &count, &skip, TABLE_ORIGIN_FILE), nullptr);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(rtableml_exist("ml"), 1);

  double values[6] = {1, 2, 3, 4, 5, 6};
  char *units[] = {const_cast<char *>("s"), nullptr, const_cast<char *>("m")};
  EXPECT_EQ(rtablexy_add("xy", 2, 3, values, units), 1);
  TableHeader *h = NewTableHeader();
  int rows = 0, columns = 0;
  double *got2 = nullptr;
  // Returns rows × columns = 2 × 3 = 6 and fills one header unit per column.
  EXPECT_EQ(rtablexy_from_memory("xy", &rows, &columns, &got2, h, TABLE_ORIGIN_GIVEN), 6);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(Values(got2, 6), V({1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(h->unitCount, 3);
  EXPECT_STREQ(h->units[2], "m");
  FreeAll(got2);
  FreeTableHeader(h);
  // Unlike the other readers, a missing XY name leaves rows and columns at 0.
  EXPECT_EQ(rtablexy_from_memory("none", &rows, &columns, &got2, nullptr, TABLE_ORIGIN_GIVEN), -1);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(columns, 0);
}

TEST_F(TableFilesTest, StoresAreEmptiedAtTheEndOfTheRunAndRegisterAgain) {
  double v[1] = {1};
  int points[1] = {1};
  EXPECT_EQ(rtable0d_add("a", 1, v), 1);
  EXPECT_EQ(rtablend_add("b", 1, points, v, v, nullptr), 1);
  // The end-of-run call empties the 0-axis and N-axis stores alike.
  QorCallAtEnd(0);
  EXPECT_EQ(rtable0d_exist("a"), 0);
  EXPECT_EQ(rtablend_exist("b", nullptr), 0);
  // After the release, numbering starts again from 1.
  EXPECT_EQ(rtable0d_add("a", 1, v), 1);  // counted from 1 again
  QorCallAtEnd(0);                         // the release was registered again
  EXPECT_EQ(rtable0d_exist("a"), 0);
}

TEST_F(TableFilesTest, TextCopies) {
  char *copy = nullptr;
  EXPECT_EQ(LocalCopyString(&copy, "abc"), 1);
  EXPECT_STREQ(copy, "abc");
  std::free(copy);
  // A null source is no error: the copy is null and the result is 1.
  EXPECT_EQ(LocalCopyString(&copy, nullptr), 1);
  EXPECT_EQ(copy, nullptr);
  // A null destination returns 0 and prints the message.
  EXPECT_EQ(LocalCopyString(nullptr, "abc"), 0);
  EXPECT_EQ(err(), "CopyString error : destination string is NULL.\n");

  int copied = -1;
  // A null list gives no copy and sets the copied count to 0.
  EXPECT_EQ(CopyStringList(nullptr, 3, &copied, 0), nullptr);
  EXPECT_EQ(copied, 0);
  char *list[] = {const_cast<char *>("#x"), const_cast<char *>("y"), const_cast<char *>("#z")};
  EXPECT_EQ(CopyStringList(list, 0, &copied, 0), nullptr);
  char **all = CopyStringList(list, 3, &copied, 0);
  EXPECT_EQ(copied, 3);
  FreeStringList(all, copied);
  // With the last argument 1, lines starting with "#" are left out, so only "y" of the three is
  // copied.
  char **kept = CopyStringList(list, 3, &copied, 1);
  ASSERT_EQ(copied, 1);
  EXPECT_STREQ(kept[0], "y");
  FreeStringList(kept, copied);
}

}  // namespace
