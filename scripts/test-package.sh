#!/usr/bin/env bash
# Builds the Debian package as a packager does, from a copy of the tree holding what a clean clone
# holds (dpkg-buildpackage writes its results beside the tree), checks it with lintian, installs
# it with apt, checks the installed desktop entry, metainfo, icons and manual pages, starts the
# installed program under a bare X server until its window shows, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package

id=org.mandelbrot_model.MandelbrotModel
as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
apt_get() {
  "${as_root[@]}" apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"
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

echo "== dpkg-buildpackage -us -uc -b"
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$work/build.log" 2>&1; then
  tail -n 80 "$work/build.log"
  fail "the package did not build"
fi
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "the package build ran no tests"
deb=$(echo "$work"/mandelbrot-model_*_"$(dpkg --print-architecture)".deb)
[[ -f "$deb" ]] || fail "no package: $(ls "$work")"
[[ -f $(echo "$work"/mandelbrot-model-dbgsym_*.deb) ]] || fail "no debug symbols package"

echo "== lintian"
lintian --fail-on error,warning --display-info --pedantic "$work"/mandelbrot-model_*.changes ||
  fail "lintian found errors or warnings"

echo "== apt-get install $(basename "$deb")"
installed=yes
apt_get install "$deb" >"$work/install.log" 2>&1 ||
  fail "the package did not install: $(cat "$work/install.log")"
dpkg -L mandelbrot-model | grep -E '/(bin|applications|metainfo|man1|apps)/'

program=/usr/bin/mandelbrot-model
for file in "$program" /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/$id.svg /usr/share/man/man1/mandelbrot-model.1.gz \
  /usr/share/man/ru/man1/mandelbrot-model.1.gz; do
  [[ -f "$file" ]] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "icon: $(file "$icon")"
done
! readelf -d "$program" | grep -E 'RPATH|RUNPATH' || fail "the program carries a search path"

echo "== desktop-file-validate, appstreamcli validate --no-net, man --warnings"
report=$(desktop-file-validate /usr/share/applications/$id.desktop 2>&1) || true
[[ -z "$report" ]] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net /usr/share/metainfo/$id.metainfo.xml ||
  fail "appstreamcli found errors or warnings"
for page in /usr/share/man/{,ru/}man1/mandelbrot-model.1.gz; do
  report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z "$report" ]] || fail "man $page: $report"
done

echo "== $program under Xvfb"
sh tests/ui/InstalledProgramTest.sh "$program" ||
  fail "the installed program did not show its window"

echo "== apt-get purge mandelbrot-model"
apt_get purge mandelbrot-model >/dev/null
installed=
[[ ! -e "$program" ]] || fail "$program is left after removing the package"
echo "The package builds, is lintian-clean, installs, starts and removes."
