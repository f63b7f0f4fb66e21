// The column of the implicit variable of the steam network as netgen derives
// it from the network data: its 63 rows in order, its work, and the split
// tree that opens it.
#include "support/steam_columns.h"

namespace {

using qortest::SteamColumns;

TEST(ImplicitColumn, WritesItsStatedRowsInOrder) {
  const auto stated = qortest::StatedRows("implicit_rows.txt");
  ASSERT_EQ(stated.size(), 1u);
  ASSERT_EQ(stated[0].second.size(), 63u);
  EXPECT_EQ(SteamColumns::Get().Rows(168), stated[0].second);
}

TEST(ImplicitColumn, ItsWork) {
  const std::map<std::string, int> counts = SteamColumns::Get().Counts({168});
  for (const auto &[item, count] : qortest::StatedCounts("implicit")) EXPECT_EQ(counts.at(item), count) << item;
}

// The column opens with the store of the perturbed output, the first call
// and the copies of the output into the split tree; it closes the implicit
// row only after the controller has run.
TEST(ImplicitColumn, OpensWithTheSplitTree) {
  const SteamColumns &steam = SteamColumns::Get();
  const std::vector<qornet::Step> &steps = steam.Column(168);
  ASSERT_GE(steps.size(), 5u);
  const char *opening[] = {"V2566:=y168", "tpf_fp01_ 1", "V2563:=V2566", "V2564:=V2566", "V2565:=V2566"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(steam.Text(steps[i]), opening[i]) << i;
}

}  // namespace
