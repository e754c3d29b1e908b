#!/usr/bin/env bash
# tools/build.sh [--install PREFIX]
#
# Without arguments: builds the release variant of both plug-ins
# (build/release: kvQtProxy, kvQtWrappers), runs the sample host against it,
# then builds the debug variant (build/debug: kvQtProxyd, kvQtWrappersd).
# With --install PREFIX: builds the release variant only and installs the
# kit (plug-ins, headers, CMake package, guide, member reference, sample
# host's source) into PREFIX.
# Parallel jobs: CMAKE_BUILD_PARALLEL_LEVEL, else one per processor. Each
# step says what it made, where, and how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

prefix=""
case "${1:-}" in
  "") ;;
  --install)
    [ -n "${2:-}" ] || { echo "usage: tools/build.sh [--install PREFIX]" >&2; exit 2; }
    prefix=$2 ;;
  *) echo "usage: tools/build.sh [--install PREFIX]" >&2; exit 2 ;;
esac

started=$SECONDS
took() { local s=$((SECONDS - $1)); printf '%dm %02ds' $((s / 60)) $((s % 60)); }

build() {
  local variant=$1 type=$2 suffix=$3 t=$SECONDS
  echo "==> building the $variant variant in build/$variant ($CMAKE_BUILD_PARALLEL_LEVEL jobs)"
  cmake -S . -B "build/$variant" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKVQT_BUILD_TESTS=OFF >/dev/null
  cmake --build "build/$variant"
  echo "==> built the $variant variant in $(took "$t"): build/$variant/plugins/kvQtProxy$suffix.so," \
       "kvQtWrappers$suffix.so, libwinplat.so; the member reference and the value type names in build/$variant/doc/"
}

build release Release ""
if [ -n "$prefix" ]; then
  t=$SECONDS
  cmake --install build/release --prefix "$prefix" >/dev/null
  prefix=$(cd "$prefix" && pwd)
  echo "==> installed the release kit in $(took "$t"): $prefix (plug-ins in lib/kvqt, headers in include/kvqt," \
       "guide, member reference and sample host in share/doc/kvQt)"
  echo "==> done in $(took "$started")"
  exit 0
fi
t=$SECONDS
echo "==> running the sample host: build/release/tools/sample_host"
build/release/tools/sample_host
echo "==> the sample host ran in $(took "$t")"
build debug Debug d
echo "==> done in $(took "$started"): build/release/plugins and build/debug/plugins;" \
     "to install a kit: cmake --install build/<variant> --prefix PREFIX, or tools/build.sh --install PREFIX"
