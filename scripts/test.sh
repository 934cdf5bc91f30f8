#!/usr/bin/env bash
# Builds CelBox and runs every test: with g++ (optimised, with Debian's hardening flags), with
# clang, and under AddressSanitizer and UndefinedBehaviorSanitizer; warnings are errors here.
# Then runs each fuzz target briefly (clang's libFuzzer).
# Then checks the manual page and the two Debian packages: lintian, their contents, and an
# install of each on a fresh Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
jobs=$(nproc)
# The optimised build has a folder of its own: scripts/run.sh builds in build/ with other flags.
built=build-test
# Every test makes its files in a scratch directory of this run's own (GoogleTest's TempDir() reads
# TEST_TMPDIR first), so what other programs leave in /tmp cannot change a result. Traversable as
# /tmp is, for the tests that drop to another user.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/celbox-test-run.XXXXXX")
chmod 755 "$scratch"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" TEST_TMPDIR="$scratch"
ctest_run() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"; }

echo "== g++, optimised, with Debian's hardening flags: the build the packages are made from" >&2
scripts/package.sh "$built" -DCELBOX_WERROR=ON
cmake --build "$built" -j "$jobs"
ctest_run "$built"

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

if grep -q "^CELBOX_WINDOW:BOOL=ON" "$built/CMakeCache.txt"; then
  echo "== the pictures of the examples and the icon are current" >&2
  scripts/make_examples.py --check "$built/celbox" examples
fi

echo "== Debian packages" >&2
pkg="$built/package"
deb=$(ls $pkg/celbox_*.deb)
window_deb=$(ls $pkg/celbox-window_*.deb 2>/dev/null || true)
fail() { echo "$*" >&2; exit 1; }
# Errors and warnings fail, and so do the hints of hardening (bind-now and fortify belong in the
# package build) and of a .comment section left in a binary. The address tags are left to whoever
# sets CELBOX_MAINTAINER: the default's address does not exist on purpose. lintian's status is 1
# for errors, which the grep below shows; any other is lintian's own fault.
hints=$(lintian --info --suppress-tags \
  bogus-mail-host,bogus-mail-host-in-debian-changelog,mail-address-loops-or-bounces \
  "$deb" $window_deb 2>&1) || [ $? -eq 1 ] || fail "lintian did not run: $hints"
grep -E '^[EW]: |^I: [^ ]+ (hardening-|binary-has-unneeded-section)' <<<"$hints" && fail "lintian: errors or warnings above"

# Every file the build installs is in exactly one package: a file of no package would make a
# third one.
rm -rf $pkg/stage $pkg/root && mkdir -p $pkg/root
DESTDIR="$PWD/$pkg/stage" cmake --install "$built" --prefix /usr >/dev/null
# The licence of a plain install is the copyright file in the packages.
installed=$(cd $pkg/stage && find . ! -type d | grep -vx '\./usr/share/doc/celbox/LICENSE' | sort)
for d in "$deb" $window_deb; do dpkg -x "$d" $pkg/root; done
# Their contents as paths; the grep checks read these, not a pipe they would end early.
files=$(dpkg-deb -c "$deb" | awk '!/^d/ {print $6}')
window_files=$([ -z "$window_deb" ] || dpkg-deb -c "$window_deb" | awk '!/^d/ {print $6}')
packaged=$(printf '%s\n' "$files" "$window_files" | grep . |
  grep -vE '/doc/[^/]+/(changelog\.Debian\.gz|copyright)$|/lintian/overrides/' | sort)
[ "$(uniq -d <<<"$packaged")" = "" ] || fail "in both packages: $(uniq -d <<<"$packaged")"
[ "$installed" = "$packaged" ] ||
  fail "installed but not packaged, or the other way round: $(diff <(echo "$installed") <(echo "$packaged"))"

depends=$(dpkg-deb -f "$deb" Depends)
# The terminal program needs the C library, and nothing else: it holds its C++ runtime and reads
# terminfo itself.
others=$(tr ',' '\n' <<<"$depends" | awk '{print $1}' | grep -vxE 'libc6' || true)
[ -z "$others" ] || fail "celbox depends on more than the C library: $depends"
grep -qE '^\./usr/(libexec|share/applications)/' <<<"$files" && fail "celbox holds the window's files"
grep -q "^celbox " <<<"$($pkg/root/usr/bin/celbox --version)" || fail "the packaged celbox does not run"
for f in usr/bin/celbox usr/share/man/man1/celbox.1.gz usr/share/doc/celbox/README.md.gz \
  usr/share/doc/celbox/terminals.md.gz usr/share/doc/celbox/examples/boxes.cbx \
  usr/share/doc/celbox/copyright; do
  [ -f "$pkg/root/$f" ] || fail "the packages lack /$f"
done
# Documents as Debian keeps them: over 4 KB compressed, the licence in copyright alone.
big=$(cd $pkg/root && find usr/share/doc -type f -size +4096c ! -name '*.gz' ! -name '*.png' \
  ! -name copyright)
[ -z "$big" ] || fail "documents over 4 KB not compressed: $big"
grep -q '/LICENSE$' <<<"$files" && fail "celbox holds LICENSE beside its copyright file"
[ "$(dpkg-deb -f "$deb" Suggests)" = celbox-window ] || fail "celbox does not suggest celbox-window"
# The changelog carries the build's date: here the last commit's, as SOURCE_DATE_EPOCH is unset.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  dated=$(date -u -R -d "@$(git log -1 --format=%ct)")
  zcat $pkg/root/usr/share/doc/celbox/changelog.Debian.gz | grep -q "  $dated$" ||
    fail "the changelog is not dated $dated: $(zcat $pkg/root/usr/share/doc/celbox/changelog.Debian.gz)"
fi
if grep -q "^CELBOX_WINDOW:BOOL=ON" "$built/CMakeCache.txt"; then
  [ -n "$window_deb" ] || fail "no celbox-window package"
  window_depends=$(dpkg-deb -f "$window_deb" Depends)
  version=$(dpkg-deb -f "$deb" Version)
  for dep in "celbox (= $version)" fonts-pc libxcb1 libxcb-shm0 libxcb-xkb1 libxkbcommon0 \
    libxkbcommon-x11-0 libvterm libpng; do
    [[ "$window_depends" == *"$dep"* ]] || fail "celbox-window: no $dep in Depends: $window_depends"
  done
  # A window of text cells draws its own pixels: no toolkit, sound or GL library.
  unwanted=$(tr ',' '\n' <<<"$window_depends" | awk '{print $1}' |
    grep -E '^lib(sdl|asound|pulse|sndfile|pipewire|jack|wayland|drm|gbm|dbus|gl|egl|x11-6|freetype)' || true)
  [ -z "$unwanted" ] || fail "celbox-window depends on $(echo $unwanted)"
  grep -qx '\./usr/libexec/celbox/celbox-window' <<<"$window_files" || fail "celbox-window lacks the window program"
  grep -qx '\./usr/share/applications/celbox\.desktop' <<<"$window_files" || fail "celbox-window lacks the desktop entry"
  grep -qx '\./usr/share/icons/hicolor/.*/apps/celbox\.png' <<<"$window_files" || fail "celbox-window lacks the icon"
  # The window's libraries are loaded by the window program only.
  grep -qE 'libxcb|libxkbcommon|libvterm|libfreetype' <<<"$(readelf -d $pkg/root/usr/bin/celbox)" &&
    fail "celbox itself needs the window's libraries"
  echo "$window_deb: $window_depends" >&2
fi
echo "$deb: $depends" >&2

echo "== the packages on a fresh Debian root" >&2
# A minimal Debian of this machine's release, from Debian's mirror: celbox installed alone pulls
# in no X, audio or desktop library, says which package the window needs, and celbox-window then
# installs beside it. Each hook runs with the new root as $1; what the checks read comes out to
# $out.
out="$PWD/$pkg/fresh"
rm -rf "$out" && mkdir -p "$out"
cp "$deb" $window_deb "$out/"
run='chroot "$1" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin'
hooks=(
  --customize-hook="mkdir \"\$1/debs\" && cp \"$out\"/*.deb \"\$1/debs/\""
  --customize-hook="$run sh -c 'apt-get install -y -q /debs/celbox_*.deb' >\"$out/apt.log\" 2>&1"
  --customize-hook="$run dpkg-query -W -f='\${Package}\n' >\"$out/with-celbox\""
  --customize-hook="$run celbox --version >\"$out/version\""
  --customize-hook="$run celbox --window >\"$out/no-window\" 2>&1; echo \"status \$?\" >>\"$out/no-window\""
)
if [ -n "$window_deb" ]; then
  hooks+=(
    --customize-hook="$run sh -c 'apt-get install -y -q /debs/celbox-window_*.deb' >>\"$out/apt.log\" 2>&1"
    --customize-hook="$run dpkg-query -W -f='\${Package}\n' >\"$out/with-window\""
    --customize-hook="$run /usr/libexec/celbox/celbox-window --version >\"$out/window-version\""
    --customize-hook="$run celbox --window >\"$out/window\" 2>&1; echo \"status \$?\" >>\"$out/window\""
    --customize-hook="$run celbox --png /usr/share/doc/celbox/examples/boxes.cbx /tmp/boxes.png >\"$out/png\" 2>&1 &&
      cp \"\$1/tmp/boxes.png\" \"$out/\""
  )
fi
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mmdebstrap --quiet --variant=apt --format=null "${hooks[@]}" "$suite" /dev/null ||
  { tail -n 30 "$out/apt.log" >&2 2>/dev/null; fail "the packages did not install on a fresh root"; }
desktop=$(grep -E '^(lib)?(x11|xcb|xext|xrandr|xi|xss|sdl|asound|pulse|dbus|wayland|gl|egl|drm|fontconfig|freetype)' \
  "$out/with-celbox" || true)
[ -z "$desktop" ] || fail "celbox alone installs $(echo $desktop)"
grep -q "^celbox " "$out/version" || fail "celbox --version on the fresh root: $(cat "$out/version")"
grep -q "celbox-window package" "$out/no-window" && grep -q "^status 1$" "$out/no-window" ||
  fail "celbox --window without celbox-window: $(cat "$out/no-window")"
if [ -n "$window_deb" ]; then
  grep -q "^celbox " "$out/window-version" || fail "celbox-window does not run on the fresh root"
  grep -q "celbox-window package" "$out/window" && fail "celbox --window with celbox-window: $(cat "$out/window")"
  # The window program's libraries and font are all there: it draws a picture.
  grep -q 'PNG image data' <<<"$(file "$out/boxes.png")" || fail "celbox --png on the fresh root: $(cat "$out/png")"
  # What celbox-window brings beside celbox: few packages, and none of sound, Wayland, DRM or
  # D-Bus, which a window of text cells on X has no use for.
  added=$(comm -13 <(sort "$out/with-celbox") <(sort "$out/with-window"))
  count=$(wc -l <<<"$added")
  [ "$count" -le 15 ] || fail "celbox-window installs $count packages: $(echo $added)"
  unwanted=$(grep -E '^(lib)?(sdl|asound|pulse|sndfile|flac|ogg|vorbis|opus|mpg123|mp3lame|pipewire|jack|samplerate|wayland|drm|gbm|dbus|gl|egl)' <<<"$added" || true)
  [ -z "$unwanted" ] || fail "celbox-window installs $(echo $unwanted)"
  echo "celbox-window: $count packages beside celbox: $(echo $added)" >&2
fi
echo "celbox alone: none of X, audio or desktop among the $(wc -l <"$out/with-celbox") packages of the root" >&2
grep -E 'newly installed|additional disk space' "$out/apt.log" >&2
