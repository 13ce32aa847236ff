#!/usr/bin/env bash
# Copies what a clean clone of the tree holds into the folder DEST: the files git knows of (and
# new ones it does not ignore), or, outside a git work tree, everything but the build folders.
#
# usage: copy-tree.sh DEST
set -euo pipefail
dest=$(realpath "$1")
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e "$file" ]] && printf '%s\0' "$file"; done |
    tar --null --files-from=- -cf - | tar -xf - -C "$dest"
else
  tar --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C "$dest"
fi
