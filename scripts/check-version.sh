#!/usr/bin/env bash
# Prints the program's version, CMake's project version, and refuses (exit 1) a tree where the
# Debian changelog, the AppStream metainfo's newest release, the manual pages or the Windows
# installer says another version, or where the changelog and the metainfo date that release
# differently.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "FAIL: no VERSION in CMakeLists.txt's project()" >&2; exit 1; }
failed=
disagree() {
  echo "FAIL: $1 says $2, CMakeLists.txt says $version" >&2
  failed=yes
}

# The package is native: its version is the program's, with no Debian revision.
changelog=$(dpkg-parsechangelog -S Version)
[[ $changelog == "$version" ]] || disagree debian/changelog "$changelog"
changelog_date=$(date -u -d "$(dpkg-parsechangelog -S Date)" +%F)

metainfo=ui/resources/$(sed -n 's/^set(MANDELBROT_APP_ID \(.*\))$/\1/p' CMakeLists.txt).metainfo.xml
release=$(grep -m1 -o '<release [^>]*>' "$metainfo")
release_version=$(sed -n 's/.* version="\([^"]*\)".*/\1/p' <<<"$release")
release_date=$(sed -n 's/.* date="\([^"]*\)".*/\1/p' <<<"$release")
[[ $release_version == "$version" ]] || disagree "$metainfo" "$release_version"
if [[ $release_date != "$changelog_date" ]]; then
  echo "FAIL: $metainfo dates $version $release_date, debian/changelog $changelog_date" >&2
  failed=yes
fi

for page in docs/*.1; do
  page_version=$(sed -n 's/^\.TH .* "mandelbrot-model \([^"]*\)".*/\1/p' "$page")
  [[ $page_version == "$version" ]] || disagree "$page" "${page_version:-no version}"
done

# The installer is given the version the Windows build was configured with (its script reads it
# from CMake's cache); one written into it would go stale.
installer=windows/installer.nsi
if grep -Eq '^[[:space:]]*!define[[:space:]]+(VERSION|FILE_VERSION)[[:space:]]' "$installer"; then
  nsis=$(sed -En 's/^\s*!define\s+VERSION\s+"?([^"[:space:]]*).*/\1/p' "$installer")
  [[ $nsis == "$version" ]] || disagree "$installer" "${nsis:-another version}"
elif ! grep -rq --exclude="$(basename "$0")" CMAKE_PROJECT_VERSION scripts; then
  echo "FAIL: $installer takes its VERSION from no build that reads CMake's version" >&2
  failed=yes
fi

[[ -z $failed ]] || exit 1
echo "$version"
