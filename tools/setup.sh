#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (idempotent).
# Needs root only when something is missing: as root it installs directly,
# otherwise through sudo.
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
((${#missing[@]})) || exit 0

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
echo "setup.sh: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
