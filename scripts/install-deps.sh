#!/usr/bin/env bash
# Installs the Debian packages that building the program needs, leaving alone what is already
# there: with --test also what its tests need, with --ci also what fuzzing and the benchmark
# script need, with --package what building and checking the Debian package needs, with
# --other-processors what building and testing it for 32-bit x86 and 64-bit Arm and with libc++
# need (scripts/test-other-processors.sh), with --windows what building Qt and the program for
# Windows, testing them under wine and packing them need (scripts/test-windows.sh).
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev libgl-dev libxkbcommon-dev
  libxcb1-dev fonts-dejavu-core)
architectures=()
if [[ "${1:-}" == "--other-processors" ]]; then
  # The libraries for the other processors are Debian's own, installed beside the native ones.
  architectures=(i386 arm64)
  packages+=(g++-i686-linux-gnu g++-aarch64-linux-gnu qemu-user clang libc++-dev libc++abi-dev
    libgtest-dev)
  for architecture in "${architectures[@]}"; do
    packages+=("qt6-base-dev:$architecture"
      "libgl-dev:$architecture" "libxcb1-dev:$architecture" "libgtest-dev:$architecture")
  done
fi
if [[ "${1:-}" == "--test" || "${1:-}" == "--ci" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick libx11-dev
    dbus-daemon python3-pyatspi weston qt6-wayland openbox procps)
fi
if [[ "${1:-}" == "--ci" ]]; then
  # The release's own clang (clang++) with the matching sanitizer and libFuzzer libraries.
  packages+=(clang libclang-rt-dev python3)
fi
if [[ "${1:-}" == "--windows" ]]; then
  packages+=(g++-mingw-w64-x86-64-posix wine64 nsis zip unzip dpkg-dev xz-utils python3 locales
    qt6-translations-l10n
    googletest xvfb xdotool x11-utils imagemagick procps)
fi
if [[ "${1:-}" == "--package" ]]; then
  packages+=(build-essential debhelper libgtest-dev lintian desktop-file-utils appstream man-db
    file xvfb xdotool x11-utils procps)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
for architecture in "${architectures[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
    "${as_root[@]}" dpkg --add-architecture "$architecture"
  fi
done
# Another apt (a daily update on a fresh machine) may hold the lock for a while: wait for it.
apt_get() {
  "${as_root[@]}" apt-get -qq -o DPkg::Lock::Timeout=900 "$@"
}
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
