#!/usr/bin/env python3
"""Checks the desktop files with the desktop's own validators: the menu
entry, the AppStream description, the project file type (it must map
"*.plp" to a sub-class of application/zip once installed) and the icons
(each PNG as large as its folder says). Exits 77 (skipped) when a validator
is missing."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def fail(text):
    print("FAIL: " + text)
    return 1


def main(folder, app_id):
    tools = ["desktop-file-validate", "appstreamcli", "update-mime-database"]
    missing = [t for t in tools if not shutil.which(t)]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return 77
    desktop = os.path.join(folder, app_id + ".desktop")
    run = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    if run.returncode != 0 or run.stdout.strip():
        return fail("desktop-file-validate: " + run.stdout + run.stderr)
    entry = dict(line.split("=", 1) for line in open(desktop) if "=" in line)
    if entry.get("Exec", "").strip() != "pellar %f":
        return fail("the entry does not open files with pellar")
    run = subprocess.run(["appstreamcli", "validate", "--no-net", os.path.join(folder, app_id + ".metainfo.xml")],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return fail("appstreamcli: " + run.stdout + run.stderr)

    with tempfile.TemporaryDirectory() as data:
        packages = os.path.join(data, "mime", "packages")
        os.makedirs(packages)
        shutil.copy(os.path.join(folder, app_id + ".xml"), packages)
        run = subprocess.run(["update-mime-database", "-V", os.path.join(data, "mime")], capture_output=True, text=True)
        if run.returncode != 0 or "Error" in run.stderr or "Warning" in run.stderr:
            return fail("update-mime-database: " + run.stderr)
        globs = open(os.path.join(data, "mime", "globs2")).read()
        subclasses = open(os.path.join(data, "mime", "subclasses")).read()
        if ":application/x-pellar-project:*.plp" not in globs:
            return fail("*.plp is not a project file: " + globs)
        if "application/x-pellar-project application/zip" not in subclasses:
            return fail("the project type is no zip: " + subclasses)
        if "application/x-pellar-project" not in entry.get("MimeType", ""):
            return fail("the entry does not take project files")

    icons = os.path.join(folder, "icons", "hicolor")
    sizes = [16, 24, 32, 48, 64, 128, 256, 512]
    for size in sizes:
        png = os.path.join(icons, "%dx%d" % (size, size), "apps", app_id + ".png")
        with open(png, "rb") as f:
            head = f.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (size, size):
            return fail("%s is not a %d-pixel PNG" % (png, size))
    if not os.path.isfile(os.path.join(icons, "scalable", "apps", app_id + ".svg")):
        return fail("no scalable icon")
    print("desktop files valid")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
