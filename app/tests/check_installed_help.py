#!/usr/bin/env python3
"""Installs the build into a private prefix and checks that the help came
along: every file of the source tree's Resources/help is installed unchanged
where the installed program looks for it, and every "$RES/" target of the
installed tutorial catalogues names an installed file. Exits 77 (skipped)
when the program is not built."""
import filecmp
import os
import re
import subprocess
import sys
import tempfile

RESOURCES = os.path.join("share", "Pellar", "Resources")


def main(build, source_resources, built_program):
    if not os.path.isfile(built_program):
        print("skipped: the program is not built")
        return 77
    with tempfile.TemporaryDirectory() as prefix:
        install = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if install.returncode != 0:
            print("FAIL: install: " + install.stdout + install.stderr)
            return 1
        installed = os.path.join(prefix, RESOURCES)
        failures = []
        shipped = 0
        for folder, _, files in os.walk(os.path.join(source_resources, "help")):
            for name in files:
                relative = os.path.relpath(os.path.join(folder, name), source_resources)
                copy = os.path.join(installed, relative)
                shipped += 1
                if not os.path.isfile(copy) or not filecmp.cmp(os.path.join(source_resources, relative), copy, False):
                    failures.append("not installed as shipped: " + relative)
        if not os.path.isfile(os.path.join(installed, "help", "full", "help.html")):
            failures.append("no user guide at help/full/help.html")
        catalogues = os.path.join(installed, "add-ons")
        targets = 0
        for name in sorted(os.listdir(catalogues)) if os.path.isdir(catalogues) else []:
            with open(os.path.join(catalogues, name), encoding="utf-8") as catalogue:
                for target in re.findall(r"<target>\s*\$RES/([^<\s]+)\s*</target>", catalogue.read()):
                    targets += 1
                    if not os.path.isfile(os.path.join(installed, target)):
                        failures.append("%s: the target %s is not installed" % (name, target))
        if targets == 0:
            failures.append("no installed tutorial leads to an installed page")
        for failure in failures:
            print("FAIL: " + failure)
        if not failures:
            print("ok: %d help files and %d tutorial targets installed" % (shipped, targets))
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
