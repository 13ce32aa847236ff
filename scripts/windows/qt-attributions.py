#!/usr/bin/env python3
"""The notices of the third-party code that Qt builds into the libraries the program ships.

usage: qt-attributions.py collect QTBASE DEST
         copies every attribution file of Qt's source (**/qt_attribution.json) with the licence
         texts it names into DEST, in the same folders, for the packing to read later;
       qt-attributions.py notices ROOT > Qt-third-party.txt
         writes, from such a copy, each part's name, use, copyright, licence and licence text, for
         the parts in the folders that make up Qt Core, Gui and Widgets for Windows;
       qt-attributions.py compiled ROOT COMPILED_FILES
         names, one a line, each part one of whose files is among COMPILED_FILES (paths relative
         to Qt's source, one a line): what the notices must name.
"""
import json
import re
import pathlib
import shutil
import sys

# The folders of Qt's source whose code is in the shipped libraries. Left out: what serves other
# systems (macOS, ARM NEON) and the modules not built or not shipped (network, D-Bus, Qt Test).
FOLDERS = [
    "src/corelib/text", "src/corelib/tools", "src/gui/painting", "src/gui/text",
    "src/3rdparty/blake2", "src/3rdparty/double-conversion", "src/3rdparty/easing",
    "src/3rdparty/freetype", "src/3rdparty/harfbuzz-ng", "src/3rdparty/icc",
    "src/3rdparty/libpng", "src/3rdparty/md4", "src/3rdparty/md5", "src/3rdparty/pcre2",
    "src/3rdparty/rfc6234", "src/3rdparty/sha1", "src/3rdparty/sha3", "src/3rdparty/tinycbor",
    "src/3rdparty/zlib", "util/gradientgen",
]

# Files that Qt's source holds as generated from a part's data, which its entry names instead.
GENERATED = {
    "src/gui/painting/webgradients.cpp": "util/gradientgen/webgradients.css",
}


FILE_NAME = re.compile(r"^[\w./+-]+\.\w+$")


def entries(path):
    # Some files hold raw line breaks inside their strings.
    data = json.loads(path.read_text(encoding="utf-8"), strict=False)
    return data if isinstance(data, list) else [data]


def licence_files(entry):
    names = entry.get("LicenseFiles") or entry.get("LicenseFile") or []
    return [names] if isinstance(names, str) else names


def collect(qtbase, dest):
    for path in sorted(qtbase.glob("**/qt_attribution.json")):
        target = dest / path.relative_to(qtbase)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(path, target)
        for entry in entries(path):
            for name in licence_files(entry):
                licence = (path.parent / name).resolve()
                copy = dest / licence.relative_to(qtbase.resolve())
                copy.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(licence, copy)


def notices(root, out):
    out.write("Third-party code in Qt's libraries as this program ships them\n")
    out.write("=" * 62 + "\n")
    for folder in FOLDERS:
        path = root / folder / "qt_attribution.json"
        for entry in entries(path):
            out.write("\n\n" + entry["Name"] + "\n" + "-" * len(entry["Name"]) + "\n")
            for field in ("QtUsage", "Version", "Homepage", "License", "Copyright"):
                if entry.get(field):
                    out.write(f"{field}: {entry[field].strip()}\n")
            for name in licence_files(entry):
                out.write("\n" + (path.parent / name).read_text(encoding="utf-8",
                                                                errors="replace"))


def compiled(root, files, out):
    """A part is compiled in when one of the files its entry names is, or, for an entry that
    names none, any file of its folder."""
    files = files | {GENERATED[file] for file in files if file in GENERATED}
    for path in sorted(root.glob("**/qt_attribution.json")):
        folder = path.parent.relative_to(root)
        for entry in entries(path):
            # Some entries say in words where their files come from: only names count.
            named = (entry.get("Files", "") + " " + entry.get("Path", "")).replace(",", " ")
            named = [str(folder / name) for name in named.split() if FILE_NAME.match(name)]
            if named:
                used = any(name in files for name in named)
            else:
                used = any(file.startswith(f"{folder}/") for file in files)
            if used:
                out.write(entry["Name"] + "\n")


def main():
    command, root = sys.argv[1], pathlib.Path(sys.argv[2])
    if command == "collect":
        collect(root, pathlib.Path(sys.argv[3]))
    elif command == "notices":
        notices(root, sys.stdout)
    elif command == "compiled":
        files = set(pathlib.Path(sys.argv[3]).read_text(encoding="utf-8").split())
        compiled(root, files, sys.stdout)
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
