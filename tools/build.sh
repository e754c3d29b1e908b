#!/usr/bin/env bash
# Builds the release variant of both plug-ins (build/release: kvQtProxy,
# kvQtWrappers), runs the sample host against it, then builds the debug
# variant (build/debug: kvQtProxyd, kvQtWrappersd). Parallel jobs:
# CMAKE_BUILD_PARALLEL_LEVEL, else one per processor.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

build() {
  local variant=$1 type=$2
  echo "==> building the $variant variant in build/$variant ($CMAKE_BUILD_PARALLEL_LEVEL jobs)"
  cmake -S . -B "build/$variant" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKVQT_BUILD_TESTS=OFF >/dev/null
  cmake --build "build/$variant"
}

build release Release
echo "==> running the sample host: build/release/tools/sample_host"
build/release/tools/sample_host
build debug Debug
echo "==> done: build/release/plugins and build/debug/plugins"
