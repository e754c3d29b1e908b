#!/usr/bin/env bash
# check_install.sh <build tree> <sample host source> [sanitizers]
set -euo pipefail
build=$1 source=$2 sanitize=${3:-}
work=$build/install_test
rm -rf "$work"
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
plugins=$work/prefix/lib/kvqt
# Relocatable, installed or not: plug-ins look beside themselves, libwinplat.so nowhere.
for f in "$plugins"/*.so "$build"/plugins/*.so; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  want='$ORIGIN'
  [ "$(basename "$f")" != libwinplat.so ] || want=''
  [ "$runpath" = "$want" ] || fail "$f has RUNPATH '$runpath', expected '$want'"
done
for h in kvQtModule.h kvQtHostInterfaces.h kvQtProxyInterfaces.h kvQtWrappersInterfaces.h platform/windows.h; do
  [ -f "$work/prefix/include/kvqt/$h" ] || fail "include/kvqt/$h is not installed"
done

flags=""
[ -z "$sanitize" ] || flags="-fsanitize=$sanitize -fno-omit-frame-pointer"
launcher=()
! command -v ccache >/dev/null || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_CXX_FLAGS="$flags" "${launcher[@]}" >/dev/null
cmake --build "$work/host" >/dev/null
host=$work/host/sample_host

"$host" --help | grep -q -- "--plugin-dir DIR" || fail "--help does not describe --plugin-dir"
status=0
"$host" --bogus 2>/dev/null || status=$?
[ $status = 2 ] || fail "an unknown argument gave exit status $status, expected 2"

trace=$("$host" --plugin-dir "$plugins") || { echo "$trace"; fail "the sample host failed"; }
echo "$trace"
expect() { grep -qF -- "$1" <<<"$trace" || fail "missing from the trace: $1"; }
for step in "load proxy" "load wrappers" "add unload listener" "set notificator" "initialize" \
            "find main window" "find widget" "read text" "call QString_toUpper" "set text" \
            "set text from a BSTR" "subscribe" "event fired" "unload notified"; do
  grep -qE "^$step +ok " <<<"$trace" || fail "step '$step' did not succeed"
done
expect 'QMainWindow "Sample application"'
expect 'QString exposer "typed text"'
expect '"TYPED TEXT"'
expect 'the line edit shows "TYPED TEXT"'
expect 'CheckStateChanged from QCheckBox "remember", value 1'
expect "$(ls "$plugins" | grep '^kvQtProxy')"
expect 'done: 0 step(s) failed'
rm -rf "$work"
