#!/usr/bin/env bash
# Installs what is needed, builds the steam network's model library and the
# host program, and runs the model through the host.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the run loads: the model library (with the core, the network's
# tables and its evaluator) and the host. ./test.sh builds the rest (the test
# programs, their fixtures, the tools and the benchmarks).
cmake --build build -j "$jobs" --target quentorix_ qorhost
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
echo "./test.sh builds and runs the tests."
