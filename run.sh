#!/usr/bin/env bash
# Installs what is needed, builds, and runs a model through the host program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# The steam network from 0 to 20 s on a fresh copy of its example inputs; the
# wall materials come from the checkout's installation folder.
if [ -x build/qorhost ] && [ -f build/libquentorix_.so ] && [ -d examples/quentorix ]; then
  rm -rf build/run-quentorix && cp -r examples/quentorix build/run-quentorix
  export QOR="$PWD/data/qor"
  exec build/qorhost --lib build/libquentorix_.so --circuit build/run-quentorix/quentorix_ \
       --tend 20 --dt 0.1 --summary
fi
echo "Built:"
find build -maxdepth 1 -type f \( -name '*.so' -o -name '*.a' \) -printf '  library     %f\n' | sort
find build -maxdepth 2 -type f -executable ! -name '*.so' -path 'build/*' \
     \( -name 'test_*' -o -name 'bench_*' -o -name 'qor*' \) -printf '  executable  %P\n' | sort
echo "Tests: $(cd build && ctest -N | sed -n 's/^Total Tests: //p')"
