#!/usr/bin/env bash
# Installs what is needed, builds, and runs a model through the host program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
if [ -x build/qorhost ] && [ -f build/libqordemo.so ] && [ -d examples/demo ]; then
  rm -rf build/run-demo && cp -r examples/demo build/run-demo
  exec build/qorhost --lib build/libqordemo.so --circuit build/run-demo/qordemo_ \
       --tend 1 --dt 0.1 --summary
fi
echo "Built:"
find build -maxdepth 1 -type f \( -name '*.so' -o -name '*.a' \) -printf '  library     %f\n' | sort
find build -maxdepth 2 -type f -executable ! -name '*.so' -path 'build/*' \
     \( -name 'test_*' -o -name 'bench_*' -o -name 'qor*' \) -printf '  executable  %P\n' | sort
echo "Tests: $(cd build && ctest -N | sed -n 's/^Total Tests: //p')"
