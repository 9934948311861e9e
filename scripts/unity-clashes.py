#!/usr/bin/env python3
"""Lists the sources that cannot share a unity batch with the rest of their target.

Usage: scripts/unity-clashes.py <build-dir> [target-regex]

<build-dir> is configured with PELLAR_UNITY_BUILD=ON and built (the moc
outputs and generated sources must exist). For each target, all its unity
sources are parsed as one translation unit (syntax only, so it is quick); a
source that fails there (a file-local name defined twice, an ambiguous call)
is set aside and the rest parsed again, until they parse together. Checking
the whole target at once, not the batches of today, keeps the result true
when a new source moves the batch boundaries.

It prints the pellar_unity_skip() lines to add to cmake/PellarUnitySkip.cmake
(sources listed there already are left out of the batches, so are not shown).
"""
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

UNITY = re.compile(r"(.*)/CMakeFiles/([^/]+)\.dir/Unity/unity_(\d+)_cxx\.cxx$")


def syntax_command(entry, source):
    args = shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MT", "-MF"):
            skip = True
            continue
        if a == "-MD":
            continue
        out.append(a)
    out[out.index("-c") + 1] = source
    return out + ["-fsyntax-only", "-ferror-limit=0"]


def failing_sources(stderr, sources):
    """The sources an error is reported in (or, for a header, included from)."""
    failing, context = [], None
    for line in stderr.splitlines():
        m = re.search(r"(?:In file included from|from) (/[^:]+):\d+", line)
        if m and m.group(1) in sources:
            context = m.group(1)
        m = re.match(r"(/[^:]+):\d+:\d+: (?:fatal )?error", line)
        if m:
            culprit = m.group(1) if m.group(1) in sources else context
            if culprit and culprit not in failing:
                failing.append(culprit)
            context = None
    return failing


def check(target, entry, sources, workdir):
    skipped = []
    while len(sources) - len(skipped) > 1:
        current = [s for s in sources if s not in skipped]
        unit = os.path.join(workdir, target + ".cpp")
        with open(unit, "w") as f:
            f.writelines(f'#include "{s}"\n' for s in current)
        run = subprocess.run(syntax_command(entry, unit), cwd=entry["directory"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode == 0:
            break
        failing = failing_sources(run.stderr, set(current))
        if not failing:
            sys.stderr.write(f"{target}: cannot tell which source fails:\n{run.stderr[:3000]}\n")
            break
        skipped += failing
    return skipped


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    pattern = re.compile(sys.argv[2] if len(sys.argv) > 2 else ".")
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    batches = collections.defaultdict(list)
    first = {}
    target_dir = {}
    for e in entries:
        m = UNITY.match(e["file"])
        if not m or not pattern.search(m.group(2)):
            continue
        target = m.group(2)
        with open(e["file"]) as f:
            batches[target].append((int(m.group(3)), re.findall(r'#include "([^"]+)"', f.read())))
        first.setdefault(target, e)
        target_dir[target] = os.path.relpath(m.group(1), build)
    lines = []
    with tempfile.TemporaryDirectory() as workdir, concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        jobs = {}
        for target in sorted(batches):
            sources = [s for _, batch in sorted(batches[target]) for s in batch]
            jobs[target] = pool.submit(check, target, first[target], sources, workdir)
        for target, job in jobs.items():
            skipped = job.result()
            if not skipped:
                continue
            folder = os.path.join(top, target_dir[target])
            names = sorted(os.path.relpath(s, folder) for s in skipped)
            lines.append(f"pellar_unity_skip({target_dir[target]} {' '.join(names)})")
    print("\n".join(sorted(lines)))


if __name__ == "__main__":
    main()
