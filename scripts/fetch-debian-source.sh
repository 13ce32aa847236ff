#!/usr/bin/env bash
# Downloads the Debian source package NAME=VERSION (its .dsc and the files it names, as Debian's
# archive holds them) into DEST, through an apt state of its own with source entries for the
# suites this machine installs from, so that the machine's own apt setup is left alone.
#
# usage: fetch-debian-source.sh NAME=VERSION DEST
set -euo pipefail
package=$1
dest=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f "$file" ]] && sed -n 's/^[[:space:]]*deb[[:space:]]\+\(.*debian.*\)$/deb-src \1/p' "$file"
done >"$work/apt/sources.list"
for file in /etc/apt/sources.list.d/*.sources; do
  [[ -f "$file" ]] || continue
  awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*debian/ && !/Enabled: *no/' "$file" |
    sed 's/^Types:.*/Types: deb-src/'
done >"$work/apt/parts/debian-src.sources"
options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o "Dir::State::Status=/var/lib/dpkg/status" -o DPkg::Lock::Timeout=900
  -o APT::Sandbox::User=root)
apt-get "${options[@]}" update -qq
(cd "$dest" && apt-get "${options[@]}" source --download-only "$package")
