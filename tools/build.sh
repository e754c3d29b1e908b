#!/usr/bin/env bash
# Builds both plug-ins in their release and debug variants, side by side:
# build/release (kvQtProxy, kvQtWrappers) and build/debug (kvQtProxyd, kvQtWrappersd).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for variant in release debug; do
  type=Release; [ $variant = debug ] && type=Debug
  cmake -S . -B build/$variant -G Ninja -DCMAKE_BUILD_TYPE=$type -DKVQT_BUILD_TESTS=OFF >/dev/null
  cmake --build build/$variant -j "$jobs"
done
