#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (idempotent)
# and says in one line what it found or installed. Needs root only when
# something is missing: as root it installs directly, otherwise through sudo.
# apt's output is kept in a log and shown only when it fails.
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache pkg-config python3
  qtbase5-dev qtbase5-private-dev qtbase5-dev-tools
  libffi-dev mingw-w64-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  echo "setup.sh: all ${#packages[@]} packages are installed"
  exit 0
fi

as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup.sh: these packages are missing: ${missing[*]}" >&2
    echo "setup.sh: installing them needs root, and sudo is not installed. Either run" >&2
    echo "  su -c 'bash $(cd "$(dirname "$0")" && pwd)/setup.sh'" >&2
    echo "or, as root, install sudo (apt-get install sudo) and add yourself to the sudo group." >&2
    exit 1
  fi
  as_root=(sudo)
fi
log=$(mktemp "${TMPDIR:-/tmp}/kvqt-setup.XXXXXX.log")
if ! { "${as_root[@]}" apt-get update -q &&
       "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup.sh: installing ${missing[*]} failed (apt's output above, also in $log)" >&2
  exit 1
fi
rm -f "$log"
echo "setup.sh: installed ${missing[*]} (${#packages[@]} packages checked)"
