#!/usr/bin/env bash
# Installs the Debian packages CelBox needs when they are missing: with apt-get when run as root,
# otherwise by naming the packages to install. "deps.sh" alone: building and running the
# terminal program; "deps.sh --window": also the window program (celbox --window, --png);
# "deps.sh --test": everything, with the tests, benchmarks, second compiler and packaging tools.
set -euo pipefail
packages=(cmake g++ make pkg-config)
# The window display (celbox --window) needs XCB with its shared-memory and keyboard extensions,
# xkbcommon, libvterm and the VGA font; its pictures (celbox --png) need libpng.
window=(libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
  libvterm-dev fonts-pc libpng-dev)
case "${1:-}" in
  "") ;;
  --window) packages+=("${window[@]}") ;;
  --test)
    # tic compiles the terminfo entries of the tests; python3 runs the example check and the
    # whole-process benchmarks; libx11-dev builds the window benchmark's floor, an Xlib program.
    packages+=("${window[@]}" libx11-dev ncurses-bin clang libgtest-dev libbenchmark-dev ansilove libansilove-dev
      imagemagick
      groff-base dpkg-dev lintian mmdebstrap file libfuzzer-14-dev libclang-rt-14-dev xvfb xdotool
      xterm tmux screen python3)
    ;;
  *) echo "usage: deps.sh [--window | --test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "CelBox needs these packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
