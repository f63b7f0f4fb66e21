// The circuit a model library runs when qorhost names none, read from the
// library's text for a parameter file that cannot be opened ("Unable to open
// %s." with the parameter file's name): taken only from that shape, so that
// a library that words it otherwise, or names a parameter file with a batch
// extension, leaves the host to its fallback.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "run_files.h"

namespace {

TEST(OwnCircuit, IsTakenFromTheUnopenedParameterFileText) {
  const struct {
    const char *text;
    std::optional<std::string> circuit;
  } kTexts[] = {
      // The steam network's and the demonstration's own names.
      {"Unable to open quentorix_.data.", "quentorix_"},
      {"Unable to open qordemo_.data.", "qordemo_"},
      // A circuit path, spaces and all.
      {"Unable to open /runs/a b/net_.data.", "/runs/a b/net_"},
      // A batch extension already set: the circuit is not the text's end.
      {"Unable to open quentorix_.data.b.", std::nullopt},
      {"Unable to open .data.", std::nullopt},
      {"Unable to open quentorix_.data", std::nullopt},
      {"Unknown error", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &t : kTexts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(qorhost::CircuitOfUnopenedDataText(t.text), t.circuit);
  }
}

}  // namespace
