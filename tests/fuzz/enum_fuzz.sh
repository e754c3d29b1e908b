#!/usr/bin/env bash
# Builds the enumeration fuzz in the test tree and runs it (about ten minutes).
#   tests/fuzz/enum_fuzz.sh [member-name filter]
# Lists FINDING lines (a member that misbehaves with a value outside its
# enumeration) and BASELINE lines (a call that fails with 0 already).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVQT_BUILD_TESTS=ON \
      -DKVQT_SANITIZE=address,undefined >/dev/null
cmake --build build/test -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target enum_fuzz kvQtWrappers
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=0
export ENUM_FUZZ_FILTER=${1:-}
[ -n "$ENUM_FUZZ_FILTER" ] || unset ENUM_FUZZ_FILTER
exec build/test/tests/fuzz/enum_fuzz
