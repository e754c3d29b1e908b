#!/usr/bin/env bash
# check_install.sh <build tree> [sanitizers]
# Installs the tree into a prefix inside it, checks the kit (plug-ins, headers,
# the README and the pages it links, the member reference, the value type
# names, the sample host's source), builds the installed sample host on its own against the prefix
# (find_package(kvQt)) and checks its trace, its arguments and the RUNPATHs;
# then builds kit_host against the prefix and runs its checks, and builds it
# again at -O3 -Wall -Werror.
set -euo pipefail
build=$(cd "$1" && pwd) sanitize=${2:-}
work=$build/install_test
rm -rf "$work"
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
plugins=$work/prefix/lib/kvqt
docs=$work/prefix/share/doc/kvQt
# Relocatable, installed or not: plug-ins look beside themselves, libwinplat.so nowhere.
for f in "$plugins"/*.so "$build"/plugins/*.so; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  want='$ORIGIN'
  [ "$(basename "$f")" != libwinplat.so ] || want=''
  [ "$runpath" = "$want" ] || fail "$f has RUNPATH '$runpath', expected '$want'"
done
for h in kvQtModule.h kvQtHostInterfaces.h kvQtHostObjects.h kvQtHostThreads.h kvQtValueCopies.h kvQtProxyInterfaces.h kvQtWrappersInterfaces.h platform/windows.h; do
  [ -f "$work/prefix/include/kvqt/$h" ] || fail "include/kvqt/$h is not installed"
done

# The documents: the README and the pages it links, the guide, a reference
# entry for every method, the copies' names.
for d in README.md docs/host-guide.md docs/limits.md wrappers/guards/GUARD_LIMITS.md member_reference.txt \
         value_type_names.txt sample_host/main.cpp sample_host/CMakeLists.txt; do
  [ -s "$docs/$d" ] || fail "share/doc/kvQt/$d is not installed"
done
grep -q '^# Writing a host' "$docs/docs/host-guide.md" || fail "the installed guide has no section 'Writing a host'"
python3 "$(dirname "$0")/../../tools/docs/check_links.py" --md-only $(find "$docs" -name '*.md') >/dev/null ||
  fail "the installed documents link to pages the kit does not hold"
entries=$(grep -c '^[A-Za-z_0-9]*   DISPID 0x0D00' "$docs/member_reference.txt")
[ "$entries" = 8032 ] || fail "the member reference has $entries method entries, expected 8032"
grep -A7 '^QString_toUpper   DISPID' "$docs/member_reference.txt" | grep -q 'heap copy, type name "QString"' ||
  fail "the reference does not say that QString_toUpper gives a copy"
grep -A7 '^QString_at   DISPID' "$docs/member_reference.txt" | grep -q '^    guards   Par0: At(Par0, s.size()): ' ||
  fail "the reference does not give QString_at's guard"
grep -A7 '^QString_at   DISPID' "$docs/member_reference.txt" | grep -q "^    thread   the caller's" ||
  fail "the reference does not give QString_at's thread"
grep -q '^    body     E_NOTIMPL: [a-z]' "$docs/member_reference.txt" || fail "the reference gives no reason for E_NOTIMPL"
grep -qx 'QString' "$docs/value_type_names.txt" || fail "value_type_names.txt does not list QString"

flags=""
[ -z "$sanitize" ] || flags="-fsanitize=$sanitize -fno-omit-frame-pointer"
launcher=()
! command -v ccache >/dev/null || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$docs/sample_host" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_CXX_FLAGS="$flags" "${launcher[@]}" >/dev/null
cmake --build "$work/host" >/dev/null
host=$work/host/sample_host

"$host" --help | grep -q -- "--plugin-dir DIR" || fail "--help does not describe --plugin-dir"
status=0
"$host" --bogus 2>/dev/null || status=$?
[ $status = 2 ] || fail "an unknown argument gave exit status $status, expected 2"

trace=$("$host" --plugin-dir "$plugins" 2>"$work/host.err") ||
  { echo "$trace"; cat "$work/host.err" >&2; fail "the sample host failed"; }
echo "$trace"
expect() { grep -qF -- "$1" <<<"$trace" || fail "missing from the trace: $1"; }
for step in "load proxy" "load wrappers" "add unload listener" "set notificator" "initialize" \
            "find main window" "find widget" "read text" "call QString_toUpper" "set text" \
            "set text from a BSTR" "subscribe" "click" "event fired" "read item view" "read item" \
            "open modal dialog" "find modal dialog" "close modal dialog" "modal call returned" "unload notified"; do
  grep -qE "^$step +ok " <<<"$trace" || fail "step '$step' did not succeed"
done
expect 'QMainWindow "Sample application"'
expect 'QString exposer "typed text"'
expect '"TYPED TEXT"'
expect 'the line edit shows "TYPED TEXT"'
expect 'CheckStateChanged from QCheckBox "remember", value 1'
expect 'levels Iwrp_QTreeView Iwrp_QTreeWidget'
expect 'QTreeWidgetItem_text(0) of item 1: "notes.txt"'
expect 'QMessageBox "Keep the changes?", owned by the main window'
expect 'answer 65536 (QMessageBox::No)'
expect "$(ls "$plugins" | grep '^kvQtProxy')"
[ "$(tail -n 1 <<<"$trace")" = 'done: 0 step(s) failed' ] || fail "the trace does not end with 'done: 0 step(s) failed'"

# A host of the kit alone checks what the kit promises (kit_host/main.cpp).
cmake -S "$(dirname "$0")/kit_host" -B "$work/kit" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_CXX_FLAGS="$flags" "${launcher[@]}" >/dev/null
cmake --build "$work/kit" >/dev/null
"$work/kit/kit_host" --plugin-dir "$plugins" 2>"$work/kit.err" || { cat "$work/kit.err" >&2; fail "kit_host failed"; }
# A host's optimised build of the kit's headers is quiet: no warning at -O3 -Wall.
cmake -S "$(dirname "$0")/kit_host" -B "$work/kit-O3" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_CXX_FLAGS="-O3 -Wall -Werror" "${launcher[@]}" >/dev/null
cmake --build "$work/kit-O3" >"$work/kit-O3.log" 2>&1 || { cat "$work/kit-O3.log" >&2; fail "kit_host does not build quietly at -O3 -Wall -Werror"; }
rm -rf "$work"
