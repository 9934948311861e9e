#!/usr/bin/env bash
# Writes the built-in template library, Resources/Templates/Zarvex Templates/,
# with the program's own template writer, and the skin's cover of catalogues
# without one, offscreen and with private settings. Needs a configured build
# folder (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target make_template_library
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
mkdir -p "$private"/{config,cache,data,runtime}
chmod 700 "$private/runtime"
out="$root/Resources/Templates/Zarvex Templates"
rm -rf "$out"
mkdir -p "$root/Resources/Styles/Classic.skin/templateBrowser"
HOME=$private XDG_CONFIG_HOME=$private/config XDG_CACHE_HOME=$private/cache XDG_DATA_HOME=$private/data \
  XDG_RUNTIME_DIR=$private/runtime TMPDIR=$private QT_QPA_PLATFORM=offscreen \
  "$build/app/templates/make_template_library" "$out" "$root/Resources/Styles/Classic.skin/templateBrowser/emptyCatalog.png"
