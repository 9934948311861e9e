#!/usr/bin/env bash
# Writes Resources/Bouncing_ball_sample.plp with the program's own Save As,
# offscreen and with private settings. Needs a configured build folder
# (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target make_sample_project
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
mkdir -p "$private"/{config,cache,data,runtime}
chmod 700 "$private/runtime"
rm -f "$root/Resources/Bouncing_ball_sample.plp"
HOME=$private XDG_CONFIG_HOME=$private/config XDG_CACHE_HOME=$private/cache XDG_DATA_HOME=$private/data \
  XDG_RUNTIME_DIR=$private/runtime TMPDIR=$private QT_QPA_PLATFORM=offscreen \
  "$build/app/sample/make_sample_project" "$root/Resources/Bouncing_ball_sample.plp"
