#!/usr/bin/env bash
# The programs as Explorer shows them: each carries the application icon in the sizes Windows
# asks for and version information with the project's version, read under Wine by the calls
# Explorer uses (VersionProbe.exe). The window is a GUI program (no console opens beside it)
# whose --version still reaches a pipe; the command line stays a console program.
# Wine's settings come from the environment (tests/CMakeLists.txt's, or scripts/windows').
# Usage: resources.sh VersionProbe.exe VERSION PROGRAM.exe...
set -euo pipefail
probe=$1
version=$2
shift 2
wine=${WINE:-wine}
export LC_ALL=C.UTF-8
IFS=. read -r major minor patch tweak <<<"$version"
fixed="${major:-0}.${minor:-0}.${patch:-0}.${tweak:-0}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

for exe in "$@"; do
  name=$(basename "$exe")
  case "$name" in
    vorlix4x20.exe) description="Vorlix 4x20" subsystem="Windows GUI" ;;
    vorlix4x20-cli.exe) description="Vorlix 4x20 command line" subsystem="Windows CUI" ;;
    *) fail "$name: not one of the programs" && continue ;;
  esac
  expected="product: Vorlix 4x20
product version: $version
description: $description
file version: $version
original name: $name
fixed version: $fixed
icons: 1"
  if ! seen=$("$wine" "$probe" "$exe" | tr -d '\r'); then
    fail "$name: no version information"
  elif [ "$seen" != "$expected" ]; then
    fail "$name: the version information is"$'\n'"$seen"$'\n'"not"$'\n'"$expected"
  fi

  # Every size, so that Windows scales none of them at 100 to 200 per cent.
  wrestool -x --type=14 "$exe" -o "$work/icon.ico"
  sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  [ "$sizes" = "16 20 24 32 40 48 64 256 " ] || fail "$name: the icon's sizes are '$sizes'"

  seen=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*(\(.*\))/\1/p')
  [ "$seen" = "$subsystem" ] || fail "$name: a '$seen' program, not '$subsystem'"
  seen=$("$wine" "$exe" --version | tr -d '\r')
  [ "$seen" = "${name%.exe} $version" ] || fail "$name --version printed '$seen'"
done

[ "$failures" -eq 0 ] || exit 1
echo "$# programs: icon, version information and subsystem as Windows reads them"
