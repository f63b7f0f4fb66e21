// The steam network registered in this process through quentorix_circuit(),
// on a fresh copy of its example inputs, with the installation folder its
// wall solids' library files live under (the test fixture here, and SteamRun
// of steam_run.h, which starts the same example outside a fixture).
#ifndef QOR_TEST_STEAM_NETWORK_H
#define QOR_TEST_STEAM_NETWORK_H

#include <stdlib.h>

#include <string>
#include <vector>

#include "fixture_network.h"
#include "quentorix_circuit.h"

namespace qortest {

// The example's input folder, and the installation folder its wall solids'
// library files live under, made the process's.
inline constexpr const char *kSteamInputs = QOR_SOURCE_DIR "/examples/quentorix";
inline void UseSteamInstallation() { setenv("QOR", QOR_SOURCE_DIR "/data/qor", 1); }

class SteamNetwork : public FixtureNetwork {
 protected:
  void SetUp() override {
    UseSteamInstallation();
    FixtureNetwork::SetUp();
  }
  std::string Name() const override { return "quentorix_"; }
  const QorCircuitDescriptor *Circuit() const override { return quentorix_circuit(); }
  std::string Inputs() const override { return kSteamInputs; }
};

}  // namespace qortest
#endif
