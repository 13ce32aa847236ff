#!/usr/bin/env python3
"""Writes the notices of the third-party code that Qt builds into Qt Core, Gui and Widgets for
Windows, from Qt's attribution files: each part's name, use, copyright, licence and the licence's
text.

usage: qt-attributions.py QTBASE_SRC > Qt-third-party.txt
"""
import json
import pathlib
import sys

# The folders of Qt's source whose code is in the shipped libraries. Left out: what serves other
# systems (macOS, ARM NEON) and the modules not built or not shipped (network, D-Bus, Qt Test).
FOLDERS = [
    "corelib/text", "corelib/tools", "gui/painting", "gui/text",
    "3rdparty/blake2", "3rdparty/double-conversion", "3rdparty/easing", "3rdparty/freetype",
    "3rdparty/harfbuzz-ng", "3rdparty/icc", "3rdparty/libpng", "3rdparty/md4",
    "3rdparty/md5", "3rdparty/pcre2", "3rdparty/rfc6234", "3rdparty/sha1", "3rdparty/sha3",
    "3rdparty/tinycbor", "3rdparty/zlib",
]


def main():
    source = pathlib.Path(sys.argv[1])
    out = sys.stdout
    out.write("Third-party code in Qt's libraries as this program ships them\n")
    out.write("=" * 62 + "\n")
    for folder in FOLDERS:
        path = source / folder / "qt_attribution.json"
        # Some files hold raw line breaks inside their strings.
        entries = json.loads(path.read_text(encoding="utf-8"), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            out.write("\n\n" + entry["Name"] + "\n" + "-" * len(entry["Name"]) + "\n")
            for field in ("QtUsage", "Version", "Homepage", "License", "Copyright"):
                if entry.get(field):
                    out.write(f"{field}: {entry[field].strip()}\n")
            licence = entry.get("LicenseFile")
            if licence:
                out.write("\n" + (path.parent / licence).read_text(encoding="utf-8",
                                                                   errors="replace"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
