#!/usr/bin/env bash
# Builds CelBox and runs every test: with g++ (optimised, with Debian's hardening flags), with
# clang, and under AddressSanitizer and UndefinedBehaviorSanitizer; warnings are errors here.
# Then runs each fuzz target briefly (clang's libFuzzer).
# Then checks the manual page and, where dpkg is there, the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)
ctest_run() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"; }

flags=""
if command -v dpkg-buildflags >/dev/null; then
  flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
fi
echo "== g++, optimised, hardening flags" >&2
CXX=g++ cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCELBOX_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(command -v dpkg-buildflags >/dev/null && dpkg-buildflags --get LDFLAGS)" \
  >/dev/null
cmake --build build -j "$jobs"
ctest_run build

echo "== clang" >&2
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELBOX_WERROR=ON \
  -DCELBOX_BENCH=OFF >/dev/null
cmake --build build-clang -j "$jobs"
ctest_run build-clang

echo "== sanitizers" >&2
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCELBOX_SANITIZE=ON -DCELBOX_WERROR=ON \
  -DCELBOX_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest_run build-sanitize

echo "== fuzzing: each target for a while (CELBOX_FUZZ_SECONDS, 30 by default)" >&2
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCELBOX_FUZZ=ON \
  -DCELBOX_WERROR=ON -DCELBOX_TESTS=OFF -DCELBOX_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
# The same list that fuzz/CMakeLists.txt builds.
mapfile -t fuzz_targets < <(grep -E '^[a-z0-9_]+$' fuzz/targets.txt)
fuzz_pids=()
# The targets' scratch files go here, not to /tmp: a fuzzer ends without cleaning up.
rm -rf build-fuzz/tmp && mkdir -p build-fuzz/tmp
for target in "${fuzz_targets[@]}"; do
  # New inputs go to a corpus in the build tree; the seeds in fuzz/corpus stay as they are.
  mkdir -p "build-fuzz/corpus/$target"
  TMPDIR="$PWD/build-fuzz/tmp" "build-fuzz/fuzz/fuzz_$target" -max_total_time="${CELBOX_FUZZ_SECONDS:-30}" -timeout=10 \
    -artifact_prefix="build-fuzz/$target-" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
    >"build-fuzz/$target.log" 2>&1 &
  fuzz_pids+=($!)
done
for i in "${!fuzz_pids[@]}"; do
  if ! wait "${fuzz_pids[$i]}"; then
    tail -n 40 "build-fuzz/${fuzz_targets[$i]}.log" >&2
    exit 1
  fi
done

echo "== manual page" >&2
warnings=$(groff -ww -man -Tutf8 doc/celbox.1 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }

if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  echo "== Debian package" >&2
  rm -rf build/package
  (cd build && cpack -G DEB -B package >/dev/null)
  deb=$(ls build/package/celbox_*.deb)
  dpkg-deb -f "$deb" Depends | grep -q libtinfo || { echo "no libtinfo in Depends" >&2; exit 1; }
  dpkg -x "$deb" build/package/root
  build/package/root/usr/bin/celbox --version | grep -q "^celbox "
  for f in usr/share/man/man1/celbox.1 usr/share/doc/celbox/README.md \
    usr/share/doc/celbox/LICENSE usr/share/doc/celbox/examples/boxes.cbx; do
    [ -f "build/package/root/$f" ] || { echo "the package lacks /$f" >&2; exit 1; }
  done
  if grep -q "^CELBOX_WINDOW:BOOL=ON" build/CMakeCache.txt; then
    [ -f build/package/root/usr/share/applications/celbox.desktop ] ||
      { echo "the package lacks the desktop entry" >&2; exit 1; }
    [ -x build/package/root/usr/libexec/celbox/celbox-window ] ||
      { echo "the package lacks the window program" >&2; exit 1; }
    # The window's libraries are loaded by the window program only.
    if readelf -d build/package/root/usr/bin/celbox | grep -q SDL2; then
      echo "celbox itself needs SDL2" >&2; exit 1
    fi
    for dep in fonts-pc libsdl2; do
      dpkg-deb -f "$deb" Depends | grep -q "$dep" || { echo "no $dep in Depends" >&2; exit 1; }
    done
  fi
  echo "$deb: $(dpkg-deb -f "$deb" Depends)" >&2
fi
