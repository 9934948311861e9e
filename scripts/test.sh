#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs all tests.
# PELLAR_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (with clang, into build-checked) so every test and fuzz corpus replay runs
# checked.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build=${PELLAR_BUILD_DIR:-"$top/build"}
export CCACHE_BASEDIR="$top"
sanitize=OFF
if [ "${PELLAR_SANITIZE:-0}" = 1 ]; then
  sanitize=ON
  # clang compiles the instrumented sources in about half the time g++ takes
  # (BUILDING.md); a compiler of the caller's choice still wins.
  export CC=${CC:-clang-14} CXX=${CXX:-clang++-14}
  build=${PELLAR_BUILD_DIR:-"$top/build-checked"}
  # A failed malloc returns null as without the sanitizer, so the tests of
  # that path (images too large to allocate) run too.
  # The leak checker's record of dynamically loaded modules' thread-local
  # blocks (Qt's image plugins) can come out garbled and crash its exit scan;
  # those blocks are not needed to find leaks in our code.
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_init_order=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # Leaks inside system libraries (fontconfig, D-Bus) that we cannot free.
  export LSAN_OPTIONS="suppressions=$top/testsupport/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAR_SANITIZE=$sanitize
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
