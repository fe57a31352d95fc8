#!/usr/bin/env bash
# Installs the Debian packages that building and testing TALVEK needs, when they are missing.
set -euo pipefail
# dpkg-dev, file, lintian and man-db make and check the Debian package; groff-base turns
# the manual pages into text for the Windows archives; python3-jsonschema validates the JSON
# reports in the tests; crashmail tosses the packets the tests post.
packages=(g++ cmake make libgtest-dev clang libclang-rt-14-dev dpkg-dev file lintian man-db groff-base
  python3-jsonschema crashmail)
# The Windows programs: the mingw-w64 cross compilers (the -posix ones carry std::thread),
# GoogleTest's sources to build it for them, and wine to run their tests, 32-bit ones too.
packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # wine32 is a package of the i386 architecture.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
