#!/usr/bin/env bash
# Installs, on Debian, what is missing of what the project needs; skips what
# is there.
#
#   scripts/install-deps.sh          building and running: compiler, CMake, GLPK
#   scripts/install-deps.sh --test   also the tests and fuzz targets: GoogleTest,
#                                    GoogleMock, clang and its sanitizer and
#                                    libFuzzer runtime
#
# The runtime comes from libclang-rt-dev, which follows the version of the
# distribution's default clang, so no clang version is named here.
set -euo pipefail
packages=(build-essential cmake libglpk-dev)
case "${1:-}" in
  "") ;;
  --test) packages+=(libgtest-dev libgmock-dev clang libclang-rt-dev) ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
