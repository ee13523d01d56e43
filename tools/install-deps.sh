#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
# Arguments name extra sets for optional tools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Extra sets by name (`install-deps.sh fuzz` adds debian-packages-fuzz.txt).
lists=("$here/debian-packages.txt")
for extra in "$@"; do lists+=("$here/debian-packages-$extra.txt"); done
mapfile -t wanted < <(grep -hv '^\s*#' "${lists[@]}" | sed '/^\s*$/d')
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
# Node.js 20 or newer with npm; Debian's own package only when none is on the machine.
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
