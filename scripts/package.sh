#!/usr/bin/env bash
# Builds the two Debian packages, celbox and celbox-window, in BUILD_DIR (build-deb unless
# given): optimised, with all of Debian's hardening flags (bind-now and fortify among them).
# Further arguments go to cmake, such as -DCELBOX_MAINTAINER="Name <address>". The packages are
# left in BUILD_DIR/package.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-deb}"
[ $# -gt 0 ] && shift
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
# cpack builds everything configured first, tests included (-DCELBOX_TESTS=OFF leaves them out).
cmake --build "$dir" -j "$(nproc)"
rm -rf "$dir/package"
(cd "$dir" && cpack -G DEB -B package >/dev/null)
ls "$dir"/package/*.deb
