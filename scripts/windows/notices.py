#!/usr/bin/env python3
"""The notices of the third-party code compiled into the program, Qt's libraries and the GCC
runtime it ships.

What each shipped file holds is read from the file as built, before it is stripped: the source
files of its debugging information's line tables (every file that gave it code, headers too), and,
for the program, the members of static libraries its linker map lists (Qt's entry point carries no
debugging information). Each source file is then looked up in its own source, GCC's or Qt's, and
the notices in its header decide what it needs: GCC's files under the GCC Runtime Library
Exception need GCC-runtime.txt alone; a file with another notice (the STL's Hewlett-Packard and
Silicon Graphics notices, Ryu, fast_float, Boost's smart pointers...) needs that notice, which is
copied from the source; a file whose notice no part below covers is an error. mingw-w64's files
go with licenses/mingw-w64.txt, Qt's headers with Qt's licence.

usage: notices.py write SOURCES QT_PREFIX MAP NAME=PE... > Third-party-code.txt
         writes the notices of the parts in the PE files (NAME: the shipped file's name; PE: the
         built file, with its debugging information; MAP: the program's linker map);
       notices.py check SOURCES QT_PREFIX MAP NOTICES NAME=PE...
         fails unless NOTICES holds, exactly, each part's notice and names each file it is in;
       notices.py parts SOURCES QT_PREFIX MAP NAME=PE...
         lists, one a line, each shipped file with a part it holds;
       notices.py font FONT
         writes the copyright and licence notices a TrueType font's naming table holds.
SOURCES is the folder scripts/windows/sources.sh prints.
"""
import pathlib
import re
import struct
import subprocess
import sys


class Part:
    """A third-party part: found in a source file whose header matches MARKER; its notice is the
    lines of the source file FILE (relative to ROOT: gcc or qt) from the first line matching
    START to the first after it matching END, and the licence text LICENCE, if any (in qt)."""

    def __init__(self, name, marker, root, file, start, end, licence=None, about="",
                 symbols=None):
        self.name, self.marker, self.root, self.file = name, re.compile(marker), root, file
        self.start, self.end, self.licence, self.about = start, end, licence, about
        # In a file built without debugging information, its code shows by the names of the
        # functions it defines.
        self.symbols = re.compile(symbols) if symbols else None

    def notice(self, sources):
        lines = uncomment((sources / self.root / self.file).read_text(encoding="utf-8"))
        first = next(i for i, line in enumerate(lines) if re.search(self.start, line))
        last = next(i for i in range(first, len(lines)) if re.search(self.end, lines[i]))
        text = "\n".join(lines[first:last + 1]).strip("\n") + "\n"
        if self.licence:
            licence = (sources / "qt/LICENSES" / self.licence).read_text(encoding="utf-8")
            # The licence's form for a copyright line: the source's own line stands above.
            licence = re.sub(r"^Copyright \(c\) <year> <owner>\.\n", "", licence)
            text += "\n" + licence.strip("\n") + "\n"
        return text


BSL = "BSL-1.0.txt"
# The C++ library's templates from the STL's headers, and from its smart pointers' header.
STL = (r" std::(_Rb_tree|vector<|deque<|__cxx11::list<|_List_|pair<|__introsort|__insertion_sort"
       r"|__unguarded|__final_insertion|__adjust_heap|__heap_select|__partial_sort|__merge"
       r"|__move_merge|__rotate|__stable|__uninitialized|__lower_bound|__upper_bound|__find_if)")
SMART_POINTERS = r" std::(_Sp_counted|__shared_count|__weak_count|__shared_ptr|_Sp_make)"
PARTS = [
    Part("Hewlett-Packard's Standard Template Library", r"Hewlett-Packard Company", "gcc",
         "libstdc++-v3/include/bits/stl_algobase.h", r"Copyright \(c\) 1994",
         r"implied warranty\.", about="the containers and algorithms of the C++ library",
         symbols=STL),
    Part("Silicon Graphics' Standard Template Library", r"Silicon Graphics Computer Systems",
         "gcc", "libstdc++-v3/include/bits/stl_algobase.h", r"Copyright \(c\) 1996",
         r"implied warranty\.", about="the containers and algorithms of the C++ library",
         symbols=STL),
    Part("Boost's smart pointers", r"Peter Dimov", "gcc",
         "libstdc++-v3/include/bits/shared_ptr_base.h", r"GCC Note: Based on files",
         r"boost\.org/LICENSE_1_0\.txt", BSL, about="std::shared_ptr and std::weak_ptr",
         symbols=SMART_POINTERS),
    Part("Boost's concept checks", r"Jeremy Siek", "gcc",
         "libstdc++-v3/include/bits/boost_concept_check.h", r"Copyright Jeremy Siek",
         r"suitability for any purpose", about="the C++ library's checks of its types"),
    Part("Ryu", r"Ulf Adams", "gcc", "libstdc++-v3/src/c++17/ryu/d2s.c",
         r"Copyright 2018 Ulf Adams", r"either express or implied", BSL,
         about="std::to_chars for floating-point numbers; used here under the Boost Software "
         "License 1.0, one of its two licences"),
    Part("fast_float", r"The fast_float authors", "gcc",
         "libstdc++-v3/src/c++17/fast_float/fast_float.h", r"fast_float by Daniel Lemire",
         r"DEALINGS IN THE SOFTWARE", about="std::from_chars for floating-point numbers; used "
         "here under the MIT licence, one of its licences"),
    Part("The GNU C Library's floating-point emulation", r"This file is part of the GNU C Library",
         "gcc", "libgcc/soft-fp/addtf3.c", r"Copyright \(C\) 1997",
         r"combine executable\.\)", about="libgcc's arithmetic of 128-bit and 16-bit "
         "floating-point numbers (soft-fp)"),
    Part("libiberty's demangler", r"part of the libiberty library", "gcc",
         "libiberty/cp-demangle.c", r"Copyright \(C\) 2003", r"^\s*executable\.\)",
         about="the C++ library's abi::__cxa_demangle"),
    Part("Qt's entry point", r"BSD-3-Clause", "qt", "src/entrypoint/qtentrypoint_win.cpp",
         r"Copyright", r"Copyright", "BSD-3-Clause.txt",
         about="the program's WinMain, which hands Windows' command line to its main function; "
         "used here under the BSD 3-Clause licence, one of its two licences"),
]

COPYRIGHT = re.compile(r"\bCopyright\b|\(C\)\s*\d", re.IGNORECASE)
FSF = re.compile(r"Free Software Foundation|The GNU Toolchain Authors")


def uncomment(text):
    """The lines of a C or C++ source with their comment markers taken off."""
    lines = []
    for line in text.splitlines():
        line = re.sub(r"^\s*(//|/\*+|\*+/|\*)", "", line)
        lines.append(re.sub(r"\s*\*/\s*$", "", line).rstrip())
    return lines


def header(path):
    """The leading part of a source file, where its notices are."""
    return path.read_text(encoding="utf-8", errors="replace")[:8000]


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def line_table_files(pe):
    """Each source file of the line tables of PE's debugging information, as its path reads."""
    files, directories, table = set(), {}, None
    entry = re.compile(r"\s*(\d+)\s+(?:(\d+)\s+)?\(indirect (?:line )?string, offset: "
                       r"0x[0-9a-f]+\): (.*)$")
    for line in run("x86_64-w64-mingw32-objdump", "--dwarf=rawline", str(pe)).splitlines():
        if "The Directory Table" in line:
            directories, table = {}, "directories"
        elif "The File Name Table" in line:
            table = "files"
        elif not line.strip() or "Line Number Statements" in line:
            table = None if table == "files" else table
        elif table and (match := entry.match(line)):
            number, directory, name = match.groups()
            if table == "directories":
                directories[int(number)] = name
            elif directory is not None and not name.startswith("<"):
                files.add(name if name.startswith("/")
                          else directories.get(int(directory), ".") + "/" + name)
    return files


def map_members(map_file):
    """The static libraries' members the linker map names as taken into the program."""
    members = set()
    for line in pathlib.Path(map_file).read_text(encoding="utf-8").splitlines():
        if match := re.match(r"^(\S+\.a)\((\S+)\)", line):
            members.add(match.groups())
    return members


class Sources:
    def __init__(self, root, qt_prefix):
        self.root, self.qt_prefix = pathlib.Path(root), str(qt_prefix)
        # mingw-w64's static libraries were built in /build: their files go by name.
        self.mingw = {pathlib.PurePath(line).name for line in
                      (self.root / "mingw-w64-files.txt").read_text(encoding="utf-8").split()}
        self.gcc = {}
        for path in (self.root / "gcc").rglob("*"):
            if path.is_file():
                self.gcc.setdefault(path.name, []).append(path)

    def gcc_file(self, path):
        """The file of GCC's source that a path of GCC's build names: the one of that name whose
        folders agree with it the longest way back; None for a file the build generated."""
        parts = pathlib.PurePath(path).parts
        best, best_length = None, 0
        for candidate in self.gcc.get(parts[-1], []):
            ours = candidate.relative_to(self.root / "gcc").parts
            length = 0
            while (length < min(len(ours), len(parts))
                   and ours[-1 - length] == parts[-1 - length]):
                length += 1
            if length > best_length:
                best, best_length = candidate, length
        return best

    def kind(self, path):
        """Whose a source file of a line table is: 'program', 'qt', 'mingw-w64' or 'gcc'."""
        if ("mingw-w64" in path or path.startswith("/usr/x86_64-w64-mingw32/include")
                or (path.startswith("/build/") and pathlib.PurePath(path).name in self.mingw)):
            return "mingw-w64"
        if path.startswith(self.qt_prefix):
            return "qt"
        if (re.search(r"(^|/)(src|build)/.*(libgcc|libstdc\+\+-v3|libssp|libiberty|gcc)/", path)
                or "/include/c++/" in path or path.startswith("/usr/lib/gcc/")):
            return "gcc"
        if path.startswith(("./", "build/")):
            return "program"
        return None


def parts_of(sources, map_file, files):
    """For each shipped file NAME=PE, the parts it holds: {name: {part name: [source files]}};
    fails on a source file whose notice no part covers."""
    result, unknown = {}, []
    for entry in files:
        name, pe = entry.split("=", 1)
        held = result.setdefault(name, {})
        paths = [(path, None) for path in sorted(line_table_files(pe))]
        if not any(sources.kind(path) == "gcc" for path, _ in paths):
            symbols = run("x86_64-w64-mingw32-nm", "-C", "--defined-only", pe)
            for part in PARTS:
                if part.symbols and (match := part.symbols.search(symbols)):
                    held.setdefault(part.name, []).append(
                        f"the C++ library's headers (such as{match.group(0)})")
        if name.endswith(".exe"):
            paths += [(member, library) for library, member in sorted(map_members(map_file))]
        for path, library in paths:
            if library is not None:
                # A static library's member: Qt's are looked up in Qt's source by name; the
                # compiler's and mingw-w64's carry line tables, read above.
                # An import library's members are the DLL's calls' stubs.
                if not library.startswith(sources.qt_prefix) or re.search(r"_dll_\w+\.o$", path):
                    continue
                source = next((sources.root / "qt/src").rglob(re.sub(r"\.obj$", "", path)),
                              None)
                if source is None:
                    unknown.append(f"{name}: {library}({path}): its source is not known")
                    continue
                text = header(source)
                for part in PARTS:
                    if part.root == "qt" and part.marker.search(text):
                        held.setdefault(part.name, []).append(
                            "Qt: " + str(source.relative_to(sources.root / "qt")))
                continue
            kind = sources.kind(path)
            if kind is None:
                unknown.append(f"{name}: {path}: whose source this is is not known")
            if kind != "gcc":
                continue
            source = sources.gcc_file(path)
            if source is None:
                # Made by GCC's build (its configuration headers) from GCC's own files.
                continue
            text = header(source)
            matched = [part for part in PARTS if part.root == "gcc" and part.marker.search(text)]
            for part in matched:
                held.setdefault(part.name, []).append(
                    "GCC: " + str(source.relative_to(sources.root / "gcc")))
            # Every notice of another holder than the FSF's is a part's; every FSF file is under
            # the runtime exception or a part's own terms.
            for line in text.splitlines():
                if (COPYRIGHT.search(line) and not FSF.search(line)
                        and not any(part.marker.search(text) for part in matched)):
                    unknown.append(f"{name}: {source}: a notice no part covers: {line.strip()}")
            if (re.search(r"General Public License", text) and not matched
                    and "Runtime Library Exception" not in text):
                unknown.append(f"{name}: {source}: under terms no part covers")
    if unknown:
        sys.exit("\n".join(sorted(set(unknown))))
    return result


def notices_text(sources, held):
    """The notices file: each part, the shipped files it is in, its source files and notice."""
    title = "Third-party code compiled into the program, Qt's libraries and the GCC runtime"
    out = [title, "=" * len(title), "",
           "Besides the code under the licences NOTICE.txt names, these files hold code of the",
           "parts below, each under its own notice, as their source files say. The source files",
           "are those of the GCC and Qt source packages that NOTICE.txt names.", ""]
    for part in PARTS:
        holders = sorted(name for name in held if part.name in held[name])
        if not holders:
            continue
        files = sorted({file for name in holders for file in held[name][part.name]})
        out += ["", part.name, "-" * len(part.name), f"Used for {part.about}.",
                "In: " + ", ".join(holders) + ".", "From: " + ", ".join(files[:6]) +
                (f" and {len(files) - 6} more files." if len(files) > 6 else "."), "",
                part.notice(sources.root)]
    return "\n".join(out).rstrip("\n") + "\n"


def font_notices(path):
    """The copyright notice and the licence (names 0 and 13) of a TrueType font, as Windows
    reads them (platform 3, in UTF-16)."""
    data = pathlib.Path(path).read_bytes()
    tables = {data[12 + 16 * i:16 + 16 * i]: struct.unpack(">I", data[20 + 16 * i:24 + 16 * i])[0]
              for i in range(struct.unpack(">H", data[4:6])[0])}
    base = tables[b"name"]
    count, strings = struct.unpack(">HH", data[base + 2:base + 6])
    names = {}
    for i in range(count):
        platform, _, _, name, length, offset = struct.unpack(
            ">6H", data[base + 6 + 12 * i:base + 18 + 12 * i])
        if platform == 3 and name in (0, 13):
            start = base + strings + offset
            names.setdefault(name, data[start:start + length].decode("utf-16-be"))
    return "\n\n".join(names[name].strip("\n") for name in (0, 13)) + "\n"


def main():
    if sys.argv[1] == "font":
        sys.stdout.write(font_notices(sys.argv[2]))
        return 0
    command, root, qt_prefix, map_file = sys.argv[1:5]
    sources = Sources(root, qt_prefix)
    if command == "write":
        sys.stdout.write(notices_text(sources, parts_of(sources, map_file, sys.argv[5:])))
    elif command == "parts":
        for name, parts in sorted(parts_of(sources, map_file, sys.argv[5:]).items()):
            for part in parts:
                print(f"{name}: {part}")
    elif command == "check":
        notices = pathlib.Path(sys.argv[5]).read_text(encoding="utf-8-sig").replace("\r\n", "\n")
        held = parts_of(sources, map_file, sys.argv[6:])
        failures = []
        for part in PARTS:
            holders = sorted(name for name in held if part.name in held[name])
            if not holders:
                continue
            block = notices.find("\n" + part.name + "\n")
            if block < 0:
                failures.append(f"{part.name}, compiled into {', '.join(holders)}, is not named")
                continue
            if part.notice(sources.root) not in notices[block:]:
                failures.append(f"{part.name}'s notice is not there as its source has it")
            in_line = notices[block:].split("\nIn: ", 1)[1].split("\n", 1)[0]
            for holder in holders:
                if holder not in in_line:
                    failures.append(f"{part.name} is in {holder}, which its notice does not name")
            print(f"{part.name}: in {', '.join(holders)}; its notice is there.")
        if failures:
            sys.exit("\n".join(failures))
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
