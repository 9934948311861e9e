#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/debian-packages.txt; with the
# argument "tools", also those of scripts/debian-packages-tools.txt (the
# lip-sync model's training and evaluation).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/debian-packages.txt")
[ "${1:-}" = tools ] && lists+=("$here/debian-packages-tools.txt")
mapfile -t pkgs < <(cat "${lists[@]}" | grep -v -E '^\s*(#|$)')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
