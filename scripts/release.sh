#!/usr/bin/env bash
# Makes a release into dist/ from a clean tree, each artefact checked as CI checks it:
# - mandelbrot-model-VERSION.tar.gz, the source (git archive of HEAD, dated by the commit, and
#   gzip without a name or time: the same bytes every time);
# - the Debian source package (format 3.0 (native): the project carries its own packaging) and the
#   binary packages for Debian 12, built natively on this Debian 12 machine
#   (scripts/test-package.sh), and for Debian 13, built in its root (scripts/test-debian13.sh);
# - the Windows zip and installer (scripts/test-windows.sh, which writes build-windows/);
# - windows-sources/: the corresponding source of what the Windows artefacts carry that is not
#   the project's own: Debian's qt6-base source package as fetched, the script and options that
#   configure it, Debian's qt6-translations source package (from which Qt's Russian texts come),
#   and the versions of the GCC runtime and winpthreads with their Debian sources;
# - SHA256SUMS of all of them.
# Refuses a tree with changes git does not hold, or whose version files disagree
# (scripts/check-version.sh). Needs root, as the package checks do.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[[ -z $(git status --porcelain --untracked-files=normal) ]] ||
  fail "the tree has changes git does not hold: $(git status --short | head -n 5)"
version=$(bash scripts/check-version.sh)
dist=$PWD/dist
rm -rf "$dist"
mkdir -p "$dist"
echo "== source: mandelbrot-model-$version.tar.gz"
git archive --format=tar --prefix="mandelbrot-model-$version/" HEAD |
  gzip -9 -n >"$dist/mandelbrot-model-$version.tar.gz"

echo "== Debian 12 (this machine) and Debian 13 packages"
bash scripts/test-package.sh --keep "$dist/debian-12"
bash scripts/test-debian13.sh --keep "$dist/debian-13"
# One source package: Debian 13's xz may pack the same files into other bytes.
mv "$dist/debian-12/mandelbrot-model_$version".{dsc,tar.xz} "$dist/"
rm "$dist/debian-13/mandelbrot-model_$version".{dsc,tar.xz}

echo "== Windows"
bash scripts/test-windows.sh
for file in "mandelbrot-model-$version-win64.zip" "mandelbrot-model-$version-win64-setup.exe"; do
  [[ -f "build-windows/$file" ]] || fail "the Windows build left no build-windows/$file"
  cp "build-windows/$file" "$dist/"
done

echo "== the corresponding source of the Windows artefacts"
sources=$dist/windows-sources
mkdir -p "$sources"
qt_version=$(dpkg-query -W -f='${Version}' "qt6-base-dev:$(dpkg --print-architecture)")
bash scripts/fetch-debian-source.sh "qt6-base=$qt_version" "$sources"
# Qt's Russian texts (translations/*.qm) are Debian's, compiled from its qt6-translations source.
# Some mirrors keep a source package's .dsc but not its tarballs; the release then carries the
# .dsc, whose checksums name the tarballs exactly, and says so.
translations_version=$(dpkg-query -W -f='${source:Version}' qt6-translations-l10n)
translations_missing=
if ! bash scripts/fetch-debian-source.sh "qt6-translations=$translations_version" "$sources"; then
  translations_missing=yes
  ls "$sources"/qt6-translations_*.dsc >/dev/null 2>&1 ||
    fail "neither the qt6-translations source package nor its .dsc could be fetched"
fi
cp scripts/build-qt-windows.sh "$sources/"
{
  echo "Qt $qt_version for Windows is Debian's qt6-base source package in this folder (the .dsc"
  echo "and the files it names), configured and built by build-qt-windows.sh in this folder"
  echo "(its qt_options list the configure options) with the MinGW-w64 compiler below."
  echo "Qt's Russian texts in translations/ are Debian's qt6-translations-l10n package, built"
  echo "from the source package qt6-translations $translations_version, which"
  echo "\`apt-get source qt6-translations=$translations_version\` fetches from Debian's archive."
  if [[ -n $translations_missing ]]; then
    echo "Only its .dsc is in this folder: the archive this release was made from did not hold"
    echo "its other files, which the .dsc names with their checksums."
  else
    echo "That source package is in this folder too."
  fi
  echo
  echo "The GCC runtime and winpthreads DLLs come from these Debian packages; each is built from"
  echo "the Debian source packages named (its source and those it was built using), which"
  echo "\`apt-get source NAME=VERSION\` fetches from Debian's archive:"
  for package in gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev; do
    dpkg-query -W -f='  ${Package} ${Version}: source ${source:Package} ${source:Version}' \
      "$package"
    built_using=$(dpkg-query -W -f='${Built-Using}' "$package")
    echo "${built_using:+, built using $built_using}"
  done
  echo "  compiler: $(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
} >"$sources/README"

# shellcheck disable=SC2094 # the list leaves SHA256SUMS out
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
echo "The release $version is in $dist:"
cat "$dist/SHA256SUMS"
if [[ -n $translations_missing ]]; then
  echo "WARNING: windows-sources/ holds only the .dsc of qt6-translations $translations_version:" \
    "the archive did not hold its other files" >&2
fi
