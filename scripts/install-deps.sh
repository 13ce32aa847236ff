#!/usr/bin/env bash
# Installs the Debian packages that building the program needs, leaving alone what is already
# there: with --test also what its tests need, with --ci also what fuzzing, the benchmark script
# and the check of the shell scripts and of the C++ files' layout (scripts/check-scripts.sh) need,
# with --package what building and checking the Debian package needs, with --other-processors
# what building and testing it for 32-bit x86 and 64-bit Arm and with libc++ need
# (scripts/test-other-processors.sh), with --windows what building Qt and the program for
# Windows, testing them under wine and packing them need (scripts/test-windows.sh).
#
# It says what it is about to install and how large that is, and one line per stage; apt's and
# dpkg's own output goes to a log file, named when a stage fails.
set -euo pipefail

# Qt's own texts (the entries' context menu, the standard buttons) come in Russian from
# qt6-translations-l10n.
packages=(g++ cmake ninja-build qt6-base-dev libgl-dev libxkbcommon-dev
  libxcb1-dev fonts-dejavu-core qt6-translations-l10n)
architectures=()
if [[ "${1:-}" == "--other-processors" ]]; then
  # The libraries for the other processors are Debian's own, installed beside the native ones.
  architectures=(i386 arm64)
  packages+=(g++-i686-linux-gnu g++-aarch64-linux-gnu qemu-user clang libc++-dev libc++abi-dev
    libgtest-dev)
  for architecture in "${architectures[@]}"; do
    packages+=("qt6-base-dev:$architecture"
      "libgl-dev:$architecture" "libxcb1-dev:$architecture" "libgtest-dev:$architecture"
      "libbenchmark-dev:$architecture")
  done
fi
if [[ "${1:-}" == "--test" || "${1:-}" == "--ci" ]]; then
  packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick libx11-dev
    dbus-daemon python3-pyatspi weston sway mutter qt6-wayland openbox fluxbox icewm i3-wm kwin-x11
    procps at-spi2-core orca speech-dispatcher)
fi
if [[ "${1:-}" == "--ci" ]]; then
  # The release's own clang (clang++) with the matching sanitizer and libFuzzer libraries.
  packages+=(clang libclang-rt-dev python3 shellcheck clang-format)
fi
if [[ "${1:-}" == "--windows" ]]; then
  # googletest is the source built for Windows; libgtest-dev lets the Linux build that the plot is
  # compared with configure its tests, among which WindowLayout, which gives the plot's place.
  packages+=(g++-mingw-w64-x86-64-posix wine64 nsis zip unzip dpkg-dev xz-utils python3 locales
    googletest libgtest-dev xvfb xdotool x11-utils imagemagick procps)
fi
if [[ "${1:-}" == "--package" ]]; then
  packages+=(build-essential debhelper libgtest-dev lintian desktop-file-utils appstream man-db
    file xvfb xdotool x11-utils imagemagick procps autopkgtest blhc
    piuparts mmdebstrap)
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
    # A minimal Debian has no sudo: su asks for root's password.
    echo "These packages are missing: ${missing[*]}" >&2
    echo "There is no sudo here to install them with. Install them as root:" >&2
    echo "  su - -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
    echo "and run this again." >&2
    exit 1
  fi
  as_root=(sudo)
fi

# apt's and dpkg's own output goes to a log, named when a step fails. sudo resets the
# environment, so the front end is set on apt-get's command line; with no input nothing can wait
# for an answer that would never come.
log=$(mktemp --tmpdir mandelbrot-model-install.XXXXXX.log)
# logged WHAT COMMAND...: runs COMMAND with its output in the log; WHAT names it when it fails.
logged() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1 </dev/null; then
    echo "FAIL: $what failed. The last lines of $log:" >&2
    tail -n 15 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
}
# stage WHAT COMMAND...: the same, saying WHAT first.
stage() {
  echo "$1"
  logged "$@"
}
# Another apt (a daily update on a fresh machine) may hold the lock for a while: wait for it.
apt_get() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    -o Dpkg::Use-Pty=0 "$@"
}

for architecture in "${architectures[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
    stage "Adding the $architecture architecture" \
      "${as_root[@]}" dpkg --add-architecture "$architecture"
  fi
done
stage "Updating the package lists" apt_get update

# What apt is to install, the missing packages with what they depend on, and its sizes as the
# archive gives them (download in bytes, installed in KiB).
echo "--- the plan" >>"$log"
logged "Working out what to install" apt_get install -s --no-install-recommends "${missing[@]}"
mapfile -t planned < <(sed -n '/^--- the plan$/,$ s/^Inst \([^ ]*\) .*/\1/p' "$log")
read -r download installed < <(
  if ((${#planned[@]})); then apt-cache show --no-all-versions "${planned[@]}"; fi |
    awk '/^Size:/ { d += $2 } /^Installed-Size:/ { i += $2 }
         END { printf "%.0f %.0f\n", d / 1e6, i * 1024 / 1e6 }')
echo "To install: ${missing[*]}"
echo "  that is ${#planned[@]} packages with what they need, $download MB to download," \
  "$installed MB once installed"
stage "Downloading the packages" apt_get install -y -d --no-install-recommends "${missing[@]}"
stage "Unpacking and setting up the packages" \
  apt_get install -y --no-install-recommends "${missing[@]}"
rm -f "$log"
echo "Installed ${#planned[@]} packages"
