#!/usr/bin/env bash
# Runs piuparts on the binary package DEB in a minimal root of the Debian release SUITE, made with
# mmdebstrap from Debian's archive: the package installs and purges leaving nothing behind, and
# upgrades from the build before it. No earlier release exists, so the build before it is this
# one under a lower version (VERSION~previous), offered to the root's apt from a local archive.
#
# usage: test-piuparts.sh SUITE DEB
set -euo pipefail
suite=$1
deb=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== piuparts on $(basename "$deb") in a minimal $suite root"
mmdebstrap --quiet --variant=minbase "$suite" "$work/base.tar.gz" >"$work/mmdebstrap.log" 2>&1 ||
  fail "mmdebstrap: $(tail -n 20 "$work/mmdebstrap.log")"

previous=$work/previous
mkdir -p "$previous/package"
dpkg-deb -R "$deb" "$previous/package"
sed -i 's/^Version: .*/&~previous/' "$previous/package/DEBIAN/control"
dpkg-deb -b "$previous/package" "$previous/" >/dev/null
rm -r "$previous/package"
(cd "$previous" && dpkg-scanpackages . >Packages)

piuparts --basetgz "$work/base.tar.gz" --distribution "$suite" --bindmount "$previous" \
  --extra-repo "deb [trusted=yes] file://$previous ./" --tmpdir "$work" \
  "$deb" >"$work/piuparts.log" 2>&1 || {
  tail -n 60 "$work/piuparts.log"
  fail "piuparts found problems"
}
grep -q 'PASS: Installation, upgrade and purging tests' "$work/piuparts.log" ||
  fail "piuparts ran no upgrade test: $(grep -E 'PASS|FAIL' "$work/piuparts.log")"
grep -o 'PASS: .*' "$work/piuparts.log"
