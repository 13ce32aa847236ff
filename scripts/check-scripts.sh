#!/usr/bin/env bash
# Runs shellcheck over every shell script in the tree (the files a clean clone holds, or outside a
# git work tree everything but the build folders): files named *.sh, .ci/run, debian/tests/* but
# its control file, and files without a name's ending whose first line starts a shell. Sourced
# files are followed from the tree's root, where the source directives name them. Then checks
# that every C++ file (*.cpp, *.h) is as clang-format lays it out by .clang-format; after
# `clang-format -i FILE...` it is.
#
# usage: check-scripts.sh
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
while IFS= read -r -d '' file; do
  if [[ -f "$file" ]]; then files+=("$file"); fi
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard
else
  find . -type d \( -name .git -o -name 'build*' \) -prune -o -type f -printf '%P\0'
fi)

scripts=()
sources=()
for file in "${files[@]}"; do
  case $file in
    *.cpp | *.h) sources+=("$file") ;;
    debian/tests/control) ;;
    *.sh | .ci/run | debian/tests/*) scripts+=("$file") ;;
    *)
      if [[ ${file##*/} != *.* ]] && head -n 1 "$file" | grep -qE '^#!.*[/ ](ba|da|k)?sh( |$)'
      then
        scripts+=("$file")
      fi
      ;;
  esac
done
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck --external-sources "${scripts[@]}"
echo "clang-format: ${#sources[@]} C++ files"
clang-format --dry-run --Werror "${sources[@]}"
