#!/usr/bin/env bash
# Builds the Debian source and binary packages as a packager does, from a copy of the tree holding
# what a clean clone holds (dpkg-buildpackage writes its results beside the tree), checks the
# build log's hardening flags with blhc and both packages with lintian, builds the binary package
# a second time in another folder with another umask, locale and time zone and compares the two
# byte for byte, installs it with apt, checks the installed desktop entry, metainfo, icons, manual
# pages and README, runs its autopkgtest (the installed program under a bare X server), removes
# the package again and runs piuparts on it (scripts/test-piuparts.sh).
#
# usage: test-package.sh [--keep DIR] [--no-piuparts]
#   --keep DIR      leave the source and binary packages, the build's .buildinfo and its log in
#                   DIR
#   --no-piuparts   leave piuparts, which needs Debian's archive, to the caller
set -euo pipefail
cd "$(dirname "$0")/.."
# autopkgtest's null runner and piuparts need root, as installing the package does.
if [[ $(id -u) -ne 0 ]]; then
  exec sudo bash "$0" "$@"
fi
keep=
piuparts=yes
while [[ $# -gt 0 ]]; do
  case $1 in
    --keep) keep=$(realpath "$2"); shift 2 ;;
    --no-piuparts) piuparts=; shift ;;
    *) echo "usage: $0 [--keep DIR] [--no-piuparts]" >&2; exit 2 ;;
  esac
done
bash scripts/install-deps.sh --package
version=$(bash scripts/check-version.sh)

# The desktop entry's id, from the one place that states it.
id=$(sed -n 's/^set(MANDELBROT_APP_ID \(.*\))$/\1/p' CMakeLists.txt)
apt_get() {
  apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"
}

work=$(mktemp -d)
installed=
cleanup() {
  [[ -n "$installed" ]] && apt_get purge mandelbrot-model >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tree=$work/mandelbrot-model
mkdir "$tree"
bash scripts/copy-tree.sh "$tree"

echo "== dpkg-buildpackage -us -uc"
if ! (cd "$tree" && umask 0022 && LC_ALL=C.UTF-8 TZ=UTC dpkg-buildpackage -us -uc -J"$(nproc)") \
  >"$work/build.log" 2>&1; then
  tail -n 80 "$work/build.log"
  fail "the package did not build"
fi
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "the package build ran no tests"
architecture=$(dpkg --print-architecture)
binaries=(mandelbrot-model_"${version}"_"$architecture".deb
  mandelbrot-model-dbgsym_"${version}"_"$architecture".deb)
deb=$work/${binaries[0]}
for file in "${binaries[@]}" mandelbrot-model_"$version".dsc; do
  [[ -f "$work/$file" ]] || fail "no $file: $(ls "$work")"
done

echo "== blhc"
blhc "$work/build.log" || fail "blhc: the build log lacks hardening flags"

echo "== lintian (source and binary packages)"
lintian --fail-on error,warning --display-info --pedantic "$work"/mandelbrot-model_*.changes ||
  fail "lintian found errors or warnings"

# Only the binary packages again: the tests are left out (nocheck must not change them either).
echo "== dpkg-buildpackage -b again: another folder, umask, locale, time zone and time"
second=$work/second/build-of-mandelbrot-model
mkdir -p "$second"
bash scripts/copy-tree.sh "$second"
if ! (cd "$second" && umask 0002 && LC_ALL=C TZ=Asia/Kamchatka DEB_BUILD_OPTIONS=nocheck \
  dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$work/second/build.log" 2>&1; then
  tail -n 80 "$work/second/build.log"
  fail "the package did not build a second time"
fi
for file in "${binaries[@]}"; do
  cmp "$work/$file" "$work/second/$file" || fail "$file is not reproducible:
$(diff <(dpkg-deb -c "$work/$file") <(dpkg-deb -c "$work/second/$file") | head -n 20)"
done
echo "The binary packages are byte-identical."
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  cp "$work"/mandelbrot-model_"$version"{.dsc,.tar.xz} "$work/build.log" "$keep/"
  cp "$work/mandelbrot-model_${version}_$architecture.buildinfo" "$keep/"
  for file in "${binaries[@]}"; do cp "$work/$file" "$keep/"; done
fi

echo "== apt-get install $(basename "$deb")"
installed=yes
apt_get install "$deb" >"$work/install.log" 2>&1 ||
  fail "the package did not install: $(cat "$work/install.log")"
dpkg -L mandelbrot-model | grep -E '/(bin|applications|metainfo|man1|apps)/'

program=/usr/bin/mandelbrot-model
for file in "$program" "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
  /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/man/man1/mandelbrot-model.1.gz \
  /usr/share/man/ru/man1/mandelbrot-model.1.gz /usr/share/doc/mandelbrot-model/README.md.gz; do
  [[ -f "$file" ]] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "icon: $(file "$icon")"
done
! readelf -d "$program" | grep -E 'RPATH|RUNPATH' || fail "the program carries a search path"

echo "== desktop-file-validate, appstreamcli validate --no-net, man --warnings"
report=$(desktop-file-validate "/usr/share/applications/$id.desktop" 2>&1) || true
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli found errors or warnings"
for page in /usr/share/man/{,ru/}man1/mandelbrot-model.1.gz; do
  report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z "$report" ]] || fail "man $page: $report"
  zcat "$page" | grep -q '/usr/share/doc/mandelbrot-model/README.md.gz' ||
    fail "$page does not point at the installed README"
done

echo "== autopkgtest: $program under Xvfb"
autopkgtest --no-built-binaries "$deb" "$tree/" -- null >"$work/autopkgtest.log" 2>&1 || {
  tail -n 40 "$work/autopkgtest.log"
  fail "autopkgtest failed"
}
grep -m1 -E '^installed-program +PASS' "$work/autopkgtest.log" || fail "autopkgtest ran no test"

echo "== apt-get purge mandelbrot-model"
apt_get purge mandelbrot-model >/dev/null
installed=
[[ ! -e "$program" ]] || fail "$program is left after removing the package"
if [[ -n $piuparts ]]; then
  bash scripts/test-piuparts.sh "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$deb"
fi
echo "The package builds reproducibly, is lintian- and blhc-clean, installs, passes its"
echo "autopkgtest and removes."
