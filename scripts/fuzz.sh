#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each one for a
# while (default 30 s) on a copy of its seed corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build="$top/build-fuzz"
CXX=clang++-14 cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLAR_FUZZ=ON -DPELLAR_BUILD_TESTS=OFF -DPELLAR_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake --build "$build"
# Leaks inside system libraries (fontconfig, D-Bus) that we cannot free.
export LSAN_OPTIONS="suppressions=$top/testsupport/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for bin in "$build"/fuzz/fuzz_*; do
  name=$(basename "$bin"); name=${name#fuzz_}
  work="$build/corpus/$name"; mkdir -p "$work"
  cp -n "$top/fuzz/$name/corpus/"* "$work/" 2>/dev/null || true
  "$bin" -max_total_time="$seconds" "$work"
done
