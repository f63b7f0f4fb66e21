// Global-parameter records and lists: creation, field access by type, the
// enumeration, the scope test and the non-owning list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expressions/gp/qorgp_private.h"
#include "qorgp_test_support.h"

namespace {

using qorgptest::Field;
using qorgptest::OwnedList;

// The creators set the type and the given texts but leave evalOrder at -1, because orders come
// only from reading a file or from SetEvalOrder. The record getters return 1 on success.
TEST(QorgpRecords, CreatorsSetTypeFieldsAndUnsetOrder) {
  QORGP_GP *real = QORGP_GP_CreateReal("p", "Pressure", "2*n", "bar", "0", "1e6", "1", "7", "sub/p");
  QORGP_GP *integer = QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr);
  QORGP_GP *text = QORGP_GP_CreateText("f", "File", "a.txt", "none", nullptr, "sub/f");

  int type = -5;
  int order = 0;
  EXPECT_EQ(QORGP_GP_GetType(real, &type), 1);
  EXPECT_EQ(type, QORGP_TYPE_REAL);
  EXPECT_EQ(QORGP_GP_GetEvalOrder(real, &order), 1);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(Field(real, QORGP_GP_GetUnit), "bar");
  EXPECT_EQ(Field(real, QORGP_GP_GetCircuitScopeId), "7");
  EXPECT_EQ(Field(real, QORGP_GP_GetDataPath), "sub/p");

  QORGP_GP_GetType(integer, &type);
  EXPECT_EQ(type, QORGP_TYPE_INT);
  EXPECT_EQ(integer->unit, nullptr);
  EXPECT_EQ(Field(integer, QORGP_GP_GetMaxValue), "10");

  QORGP_GP_GetType(text, &type);
  EXPECT_EQ(type, QORGP_TYPE_TEXT);
  EXPECT_EQ(text->minValue, nullptr);
  EXPECT_EQ(Field(text, QORGP_GP_GetDefaultValue), "none");

  // Destroy returns 1 and sets the caller's pointer to NULL. A second call on that NULL, or a call
  // with a NULL address, returns 0.
  EXPECT_EQ(QORGP_GP_Destroy(&real), 1);
  EXPECT_EQ(real, nullptr);
  EXPECT_EQ(QORGP_GP_Destroy(&real), 0);
  EXPECT_EQ(QORGP_GP_Destroy(nullptr), 0);
  QORGP_GP_Destroy(&integer);
  QORGP_GP_Destroy(&text);
}

// Each getter frees whatever *out held and stores a new copy of the field there. An unset field
// yields NULL, and a null record or a null address returns -1.
TEST(QorgpRecords, GettersReplaceWhatTheOutputHeld) {
  QORGP_GP *gp = QORGP_GP_CreateText("f", nullptr, "a.txt", "none", nullptr, nullptr);
  char *out = nullptr;
  ASSERT_EQ(QORGP_GP_GetName(gp, &out), 1);
  EXPECT_STREQ(out, "f");
  ASSERT_EQ(QORGP_GP_GetValue(gp, &out), 1);  // frees "f" first (the sanitizer build checks)
  EXPECT_STREQ(out, "a.txt");
  ASSERT_EQ(QORGP_GP_GetTitle(gp, &out), 1);  // unset field: NULL
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(QORGP_GP_GetName(nullptr, &out), -1);
  EXPECT_EQ(QORGP_GP_GetName(gp, nullptr), -1);
  QORGP_GP_Destroy(&gp);
}

// Which fields each type has: unit for reals only, bounds for numeric types.
TEST(QorgpRecords, TypeRestrictedFieldsRefuseOtherTypes) {
  // Unit belongs to reals only, and the minimum and maximum belong to integers and reals. A
  // refused getter returns -1 and leaves *out as it was.
  QORGP_GP *integer = QORGP_GP_CreateInt("n", "Count", "3", "0", "10", "3", nullptr, nullptr);
  QORGP_GP *text = QORGP_GP_CreateText("f", "File", "a", "b", nullptr, nullptr);
  QORGP_GP *real = QORGP_GP_CreateReal("p", "P", "1", "bar", "0", "1", "1", nullptr, nullptr);

  char *out = nullptr;
  QORGPPrivate_String_ResetNew(&out, "untouched");
  EXPECT_EQ(QORGP_GP_GetUnit(integer, &out), -1);
  EXPECT_EQ(QORGP_GP_GetMinValue(text, &out), -1);
  EXPECT_EQ(QORGP_GP_GetMaxValue(text, &out), -1);
  EXPECT_STREQ(out, "untouched");
  QORGP_String_Free(&out);

  EXPECT_EQ(QORGP_GP_SetUnit(integer, "bar"), -1);
  EXPECT_EQ(QORGP_GP_SetUnit(real, "Pa"), 1);
  EXPECT_EQ(Field(real, QORGP_GP_GetUnit), "Pa");
  EXPECT_EQ(QORGP_GP_SetMinValue(text, "0"), -1);
  // A NULL minimum is refused even for an integer. SetValue, by contrast, accepts NULL and clears
  // the value.
  EXPECT_EQ(QORGP_GP_SetMinValue(integer, nullptr), -1);
  EXPECT_EQ(QORGP_GP_SetMinValue(integer, "-5"), 1);
  EXPECT_EQ(QORGP_GP_SetMaxValue(real, "2e5"), 1);
  EXPECT_EQ(Field(integer, QORGP_GP_GetMinValue), "-5");
  EXPECT_EQ(Field(real, QORGP_GP_GetMaxValue), "2e5");
  EXPECT_EQ(QORGP_GP_SetValue(text, nullptr), 1);
  EXPECT_EQ(text->value, nullptr);
  EXPECT_EQ(QORGP_GP_SetEvalOrder(text, 12), 1);
  int order = 0;
  QORGP_GP_GetEvalOrder(text, &order);
  EXPECT_EQ(order, 12);

  QORGP_GP_Destroy(&integer);
  QORGP_GP_Destroy(&text);
  QORGP_GP_Destroy(&real);
}

// Only integer records take an enumeration. A nonzero count with NULL strings is refused. The
// strings are copied, so changing off afterwards does not reach the record.
TEST(QorgpRecords, EnumerationBelongsToIntegersAndIsCopied) {
  QORGP_GP *mode = QORGP_GP_CreateInt("mode", "Mode", "0", "0", "1", "0", nullptr, nullptr);
  QORGP_GP *real = QORGP_GP_CreateReal("p", "P", "1", "bar", "0", "1", "1", nullptr, nullptr);
  char off[] = "off";
  char on[] = "on";
  char *strings[] = {off, on};

  EXPECT_EQ(QORGP_GP_IsEnum(mode), 0);
  EXPECT_EQ(QORGP_GP_SetEnum(real, strings, 2), -1);
  EXPECT_EQ(QORGP_GP_SetEnum(mode, nullptr, 2), -1);
  EXPECT_EQ(QORGP_GP_SetEnum(mode, strings, 2), 1);
  off[0] = 'X';  // the record holds copies
  EXPECT_EQ(QORGP_GP_IsEnum(mode), 1);

  char **copy = nullptr;
  int count = 0;
  // GetEnum needs somewhere to put the count and returns -1 without one. The copy it hands back is
  // the caller's to free with the count.
  EXPECT_EQ(QORGP_GP_GetEnum(mode, &copy, nullptr), -1);
  ASSERT_EQ(QORGP_GP_GetEnum(mode, &copy, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(copy[0], "off");
  EXPECT_STREQ(copy[1], "on");
  QORGP_StringList_Free(&copy, 2);
  EXPECT_EQ(QORGP_GP_GetEnum(real, &copy, &count), -1);

  // Count 0 clears the enumeration.
  EXPECT_EQ(QORGP_GP_SetEnum(mode, nullptr, 0), 1);
  EXPECT_EQ(QORGP_GP_IsEnum(mode), 0);
  EXPECT_EQ(mode->enumCount, 0);
  EXPECT_EQ(QORGP_GP_IsEnum(nullptr), -1);
  QORGP_GP_Destroy(&mode);
  QORGP_GP_Destroy(&real);
}

// The cases show which records count as local (1): a hidden marker anywhere in the name, scope id
// 7, or a non-empty data path that differs from the name (also when there is no name). A scope id
// of "0" with a data path equal to the name, empty strings, or nothing set all give 0.
TEST(QorgpRecords, ScopeLocality) {
  struct Case {
    const char *what;
    const char *name;
    const char *scopeId;
    const char *dataPath;
    int expected;
  };
  const std::vector<Case> cases = {
      {"hidden name, nothing else set", "zz__HIDDEN_1", nullptr, nullptr, 1},
      {"hidden marker inside the name", "a_zz__HIDDEN", nullptr, nullptr, 1},
      {"data path equal to the name, scope id 0", "p", "0", "p", 0},
      {"data path differing from the name", "p", nullptr, "sub/p", 1},
      {"empty data path and scope id", "p", "", "", 0},
      {"scope id 7", "p", "7", nullptr, 1},
      {"nothing set", "p", nullptr, nullptr, 0},
      {"no name, data path set", nullptr, nullptr, "x", 1},
  };
  for (const Case &c : cases) {
    QORGP_GP *gp = QORGP_GP_CreateText(c.name, "t", "v", "d", c.scopeId, c.dataPath);
    EXPECT_EQ(QORGP_GP_IsLocalToSC(gp), c.expected) << c.what;
    QORGP_GP_Destroy(&gp);
  }
  EXPECT_EQ(QORGP_GP_IsLocalToSC(nullptr), -1);
}

// AllocateMembers gives empty strings, which Copy replaces with copies of its own, including the
// enumeration and the order. DeallocateMembers frees the texts, sets them to NULL and zeroes
// enumCount. The record itself still needs Destroy.
TEST(QorgpRecords, CopyAndMemberBuffers) {
  QORGP_GP *from = QORGP_GP_CreateInt("mode", "Mode", "0", "0", "1", "0", "3", "sub/m");
  char one[] = "one";
  char *strings[] = {one};
  QORGP_GP_SetEnum(from, strings, 1);
  QORGP_GP_SetEvalOrder(from, 4);

  QORGP_GP *to = QORGPPrivate_GP_Create();
  ASSERT_EQ(QORGPPrivate_GP_AllocateMembers(to), 1);
  EXPECT_STREQ(to->name, "");
  ASSERT_EQ(QORGPPrivate_GP_Copy(from, to), 1);  // replaces the buffers
  EXPECT_NE(to->name, from->name);
  EXPECT_STREQ(to->name, "mode");
  EXPECT_STREQ(to->dataPath, "sub/m");
  EXPECT_EQ(to->evalOrder, 4);
  ASSERT_EQ(to->enumCount, 1);
  EXPECT_STREQ(to->enumStrings[0], "one");

  EXPECT_EQ(QORGPPrivate_GP_DeallocateMembers(to), 1);
  EXPECT_EQ(to->name, nullptr);
  EXPECT_EQ(to->enumCount, 0);
  QORGP_GP_Destroy(&from);
  QORGP_GP_Destroy(&to);
}

// The record converters run over each text field and skip NULL ones. The UTF-8 to Latin-1 call
// restores the original bytes.
TEST(QorgpRecords, RecordConversionTouchesTheNineTexts) {
  QORGP_GP *gp = QORGP_GP_CreateReal("p\xE9", "D\xE9" "bit", "1", "\xB0" "C", "0", "1", "1",
                                     nullptr, nullptr);
  EXPECT_EQ(QORGPPrivate_GP_ConvertFromLatin1ToUTF8(gp), 1);
  EXPECT_STREQ(gp->name, "p\xC3\xA9");
  EXPECT_STREQ(gp->title, "D\xC3\xA9" "bit");
  EXPECT_STREQ(gp->unit, "\xC2\xB0" "C");
  EXPECT_EQ(gp->circuitScopeId, nullptr);
  EXPECT_EQ(QORGPPrivate_GP_ConvertFromUTF8ToLatin1(gp), 1);
  EXPECT_STREQ(gp->title, "D\xE9" "bit");
  QORGP_GP_Destroy(&gp);
}

// The list calls return 0 on success, where the record getters return 1. Appending NULL is
// refused.
TEST(QorgpLists, AppendGetAtAndSize) {
  OwnedList list;
  unsigned int size = 99;
  EXPECT_EQ(QORGP_GPList_GetSize(list.get(), &size), 0);
  EXPECT_EQ(size, 0u);
  list.Add(QORGP_GP_CreateText("a", "t", "v", "d", nullptr, nullptr));
  list.Add(QORGP_GP_CreateText("b", "t", "v", "d", nullptr, nullptr));
  EXPECT_EQ(QORGP_GPList_Append(list.get(), nullptr), -1);
  QORGP_GPList_GetSize(list.get(), &size);
  EXPECT_EQ(size, 2u);

  QORGP_GP *gp = nullptr;
  // GetAt hands out the stored pointer itself. An index equal to the size returns -1 and leaves gp
  // unchanged.
  EXPECT_EQ(QORGP_GPList_GetAt(list.get(), 1, &gp), 0);
  EXPECT_EQ(gp, list[1]);  // shared, not copied
  EXPECT_EQ(QORGP_GPList_GetAt(list.get(), 2, &gp), -1);
  EXPECT_EQ(gp, list[1]);
}

// Remove takes out every record with the given name (both "a" records) and keeps the rest in
// order. It does not destroy what it removes, so the caller still owns those records. An unknown
// name returns -1 and changes nothing.
TEST(QorgpLists, RemoveKeepsOrderAndDoesNotDestroy) {
  QORGP_GPList *list = QORGP_GPList_Create();
  QORGP_GP *records[] = {QORGP_GP_CreateText("a", "t", "v", "d", nullptr, nullptr),
                         QORGP_GP_CreateText("b", "t", "v", "d", nullptr, nullptr),
                         QORGP_GP_CreateText("a", "t", "v", "d", nullptr, nullptr),
                         QORGP_GP_CreateText("c", "t", "v", "d", nullptr, nullptr)};
  for (QORGP_GP *gp : records) QORGP_GPList_Append(list, gp);

  EXPECT_EQ(QORGP_GPList_Remove(list, "zz"), -1);
  EXPECT_EQ(list->count, 4u);
  EXPECT_EQ(QORGP_GPList_Remove(list, "a"), 0);
  ASSERT_EQ(list->count, 2u);
  EXPECT_EQ(list->items[0], records[1]);
  EXPECT_EQ(list->items[1], records[3]);
  EXPECT_STREQ(records[0]->name, "a");  // removed, still alive
  EXPECT_EQ(QORGP_GPList_Remove(list, "b"), 0);
  EXPECT_EQ(QORGP_GPList_Remove(list, "c"), 0);
  EXPECT_EQ(list->count, 0u);

  for (QORGP_GP *&gp : records) QORGP_GP_Destroy(&gp);
  // Destroying the list frees only the list and sets the pointer to NULL. The records were
  // destroyed separately above.
  EXPECT_EQ(QORGP_GPList_Destroy(&list), 0);
  EXPECT_EQ(list, nullptr);
}

// Concatenate appends the pointers of first and then second into target, so all three lists share
// the same records.
TEST(QorgpLists, ConcatenateSharesRecordsAndDestroyItemsEmptiesTheList) {
  QORGP_GPList *first = QORGP_GPList_Create();
  QORGP_GPList *second = QORGP_GPList_Create();
  QORGP_GPList *target = QORGP_GPList_Create();
  QORGP_GPList_Append(first, QORGP_GP_CreateText("a", "t", "v", "d", nullptr, nullptr));
  QORGP_GPList_Append(second, QORGP_GP_CreateText("b", "t", "v", "d", nullptr, nullptr));
  QORGP_GPList_Append(second, QORGP_GP_CreateText("c", "t", "v", "d", nullptr, nullptr));

  ASSERT_EQ(QORGPPrivate_GPList_Concatenate(target, first, second), 0);
  ASSERT_EQ(target->count, 3u);
  EXPECT_EQ(target->items[0], first->items[0]);
  EXPECT_EQ(target->items[2], second->items[1]);

  // After DestroyGPListItems, first and second still hold pointers to the destroyed records. That
  // is why they are only destroyed as lists, and never read, afterwards.
  EXPECT_EQ(QORGPPrivate_Algo_DestroyGPListItems(target), 0);  // destroys all three records
  EXPECT_EQ(target->count, 0u);
  QORGP_GPList_Destroy(&first);
  QORGP_GPList_Destroy(&second);
  QORGP_GPList_Destroy(&target);
}

}  // namespace
