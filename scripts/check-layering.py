#!/usr/bin/env python3
"""Checks that every #include "..." of a library names a header of the same
library or of one below it: the order of lib/CMakeLists.txt, then the
user-interface libraries in the order of GUI/CMakeLists.txt, then app/.
Prints each include that reaches upwards and exits non-zero if any does."""
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)


def ordered(cmake_file, variable):
    text = cmake_file.read_text()
    match = re.search(r"set\(\s*" + variable + r"\s+([^)]*)\)", text)
    if not match:
        sys.exit(f"{cmake_file}: no list {variable}")
    return match.group(1).split()


layers = [top / "lib" / n for n in ordered(top / "lib" / "CMakeLists.txt", "PELLAR_LIBRARIES")]
layers += [top / "GUI" / n for n in ordered(top / "GUI" / "CMakeLists.txt", "PELLAR_GUI_LIBRARIES")]
layers.append(top / "app")
layers = [d for d in layers if (d / "CMakeLists.txt").exists()]

sources = {".h", ".hpp", ".cpp", ".cc"}
owner = {}          # header file name -> (rank, library folder)
files = []          # (rank, library folder, file)
faults = 0
for rank, folder in enumerate(layers):
    for path in sorted(folder.rglob("*")):
        if path.suffix not in sources:
            continue
        files.append((rank, folder, path))
        if path.suffix in {".h", ".hpp"}:
            if path.name in owner and owner[path.name][1] != folder:
                faults += 1
                print(f"{path.relative_to(top)}: header name also used in "
                      f"{owner[path.name][1].relative_to(top)}")
            owner.setdefault(path.name, (rank, folder))

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
for rank, folder, path in files:
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = include.match(line)
        if not match:
            continue
        target = owner.get(pathlib.PurePosixPath(match.group(1)).name)
        if target and target[0] > rank:
            faults += 1
            print(f"{path.relative_to(top)}:{number}: includes {match.group(1)} of "
                  f"{target[1].relative_to(top)}, which lies above {folder.relative_to(top)}")
if faults:
    sys.exit(f"{faults} fault(s) in the library order")
print(f"{len(files)} files of {len(layers)} libraries respect the library order")
