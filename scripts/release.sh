#!/usr/bin/env bash
# Makes a release into dist/ from a clean tree, each artefact checked as CI checks it:
# - mandelbrot-model-VERSION.tar.gz, the source (git archive of HEAD, dated by the commit, and
#   gzip without a name or time: the same bytes every time);
# - the Debian source package (format 3.0 (native): the project carries its own packaging) and the
#   binary packages for Debian 12, built natively on this Debian 12 machine
#   (scripts/test-package.sh), and for Debian 13, built in its root (scripts/test-debian13.sh);
# - the Windows zip and installer (scripts/test-windows.sh, which writes build-windows/);
# - windows-sources/: the corresponding source of what the Windows artefacts carry, each file
#   with its SHA-256 in their NOTICE.txt: the program's source tarball, Debian's source packages
#   of Qt (qt6-base), of Qt's Russian texts (qt6-translations), of the GCC runtime (gcc-mingw-w64
#   and gcc-12) and of winpthreads (mingw-w64), and the scripts and toolchain file that build Qt;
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
# The very files whose sums the Windows program's NOTICE.txt lists: Qt's source package from Qt's
# cache, the other source packages from the cache scripts/windows/sources.sh keeps, the files that
# build them, and the program's own source.
sources=$dist/windows-sources
mkdir -p "$sources"
qt_prefix=$(bash scripts/build-qt-windows.sh | tail -n 1)
packages=$(bash scripts/windows/sources.sh "$qt_prefix" | tail -n 1)
cp "$qt_prefix"/source/qt6-base_* "$sources/"
cp "$packages"/packages/* "$sources/"
cp scripts/build-qt-windows.sh scripts/fetch-debian-source.sh scripts/windows/qt-attributions.py \
  cmake/toolchains/x86_64-w64-mingw32.cmake "$sources/"
cp "$dist/mandelbrot-model-$version.tar.gz" "$sources/"
qt_debian_version=$(sed -n 's/^Version: //p' "$qt_prefix"/source/qt6-base_*.dsc)
{
  echo "The corresponding source of what the Windows zip and installer of mandelbrot-model"
  echo "$version carry (NOTICE.txt in them lists each file here with its SHA-256):"
  echo
  echo "- mandelbrot-model-$version.tar.gz: the program's own source, with the scripts that build"
  echo "  it for Windows (scripts/test-windows.sh, scripts/windows/)."
  echo "- Qt $qt_debian_version: Debian's qt6-base source package (the .dsc and the files it"
  echo "  names), configured and built by build-qt-windows.sh (its qt_options list the configure"
  echo "  options) with the toolchain file x86_64-w64-mingw32.cmake; fetch-debian-source.sh"
  echo "  fetches the package, qt-attributions.py gathers Qt's notices."
  echo "- Qt's Russian texts (translations/qtbase_ru.qm): Debian's qt6-translations-l10n, built"
  echo "  from the source package $(grep '^qt6-translations=' "$packages/versions" | tr '=' ' ')."
  echo "- The GCC runtime (libgcc_s_seh-1.dll, libstdc++-6.dll, libssp-0.dll): Debian's"
  echo "  gcc-mingw-w64-x86-64-posix-runtime $(dpkg-query -W -f='${Version}' \
    gcc-mingw-w64-x86-64-posix-runtime), built from the source packages"
  echo "  $(grep '^gcc' "$packages/versions" | tr '=' ' ' | paste -sd, | sed 's/,/, /g')"
  echo "  (GCC's own source is in gcc-12's), with the compiler"
  echo "  $(x86_64-w64-mingw32-g++-posix --version | head -n 1)."
  echo "- winpthreads (libwinpthread-1.dll) and the start-up code: Debian's mingw-w64-x86-64-dev"
  echo "  $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev), from the source package" \
    "$(grep '^mingw-w64=' "$packages/versions" | tr '=' ' ')."
  if [[ -s "$packages/missing.txt" ]]; then
    echo
    echo "Not in this folder, because the Debian archive this release was made from did not hold"
    echo "them (their .dsc, here, names them with their checksums; snapshot.debian.org has them):"
    sed 's/^/  /' "$packages/missing.txt"
  fi
} >"$sources/README"

# shellcheck disable=SC2094 # the list leaves SHA256SUMS out
(cd "$dist" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
echo "The release $version is in $dist:"
cat "$dist/SHA256SUMS"
if [[ -s "$packages/missing.txt" ]]; then
  echo "WARNING: windows-sources/ lacks, as the archive did not hold them:" \
    "$(paste -sd' ' "$packages/missing.txt")" >&2
fi
