#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick and silent
# when everything is already present.
set -euo pipefail
packages=(libexpat1-dev liblapack-dev libblas-dev libf2c2-dev libsparskit-dev
          cmake g++ gfortran make googletest libgtest-dev libbenchmark-dev python3)
# The readers' fuzz harnesses (cmake -DQOR_FUZZ=ON) need clang and its
# libFuzzer runtime; ask for them with QOR_FUZZ=ON or --fuzz. The normal
# build and CI do without.
if [ "${QOR_FUZZ:-OFF}" = ON ] || [ "${1:-}" = --fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
