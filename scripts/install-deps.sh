#!/usr/bin/env bash
# Installs the Debian packages that building and testing TALVEK needs, when they are missing.
set -euo pipefail
# dpkg-dev, file, lintian and man-db make and check the Debian package; groff-base turns
# the manual pages into text for the Windows archives.
packages=(g++ cmake make libgtest-dev clang libclang-rt-14-dev dpkg-dev file lintian man-db groff-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
