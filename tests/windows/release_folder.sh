#!/usr/bin/env bash
# The release folder as a Windows user gets it, made by the build's install rules into a
# folder of this test's own: it holds exactly the files of the listing (both programs, the
# Qt DLLs and the listed plugins, nothing of the tests such as the offscreen platform), every
# DLL they import is beside them or one of Windows' own, and the programs start from it under
# Wine with nothing set that would find Qt elsewhere (no WINEPATH, no WINEQT_* variables).
# Usage: release_folder.sh BUILD_DIR LISTING VERSION   (WINEPREFIX from the environment)
set -euo pipefail
build=$1
listing=$2
version=$3
: "${WINEPREFIX:?the Wine prefix to run in}"
wine=${WINE:-wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/vorlix4x20-$version-windows-x64
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$folder" --strip >/dev/null
if ! difference=$(diff <(LC_ALL=C sort "$listing") <(cd "$folder" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)); then
  fail "the folder's files differ from the listing (< missing, > not listed):"$'\n'"$difference"
fi

# Windows' own DLLs are its API sets and those of its system folder, less the compilers'
# runtimes that Wine brings but a Windows machine need not have.
system32=$WINEPREFIX/drive_c/windows/system32
while IFS= read -r file; do
  while IFS= read -r dll; do
    lower=${dll,,}
    [ -e "$folder/$dll" ] && continue
    [[ $lower =~ ^(api|ext)-ms-win- ]] && continue
    if [ -e "$system32/$lower" ] && ! [[ $lower =~ ^(msvcp|vcruntime|msvcr[0-9]|libgcc|libstdc|libwinpthread) ]]; then
      continue
    fi
    fail "${file#"$folder"/} needs $dll, which is neither in the folder nor part of Windows"
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$folder" -name '*.exe' -o -name '*.dll')

# A clean environment, from a folder that is not the program's.
run() {
  (cd "$work" && env -i HOME="$HOME" PATH="$PATH" WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8 "$wine" "$@")
}
if ! out=$(run "$folder/vorlix4x20-cli.exe" --simulate info 2>&1); then
  fail "vorlix4x20-cli.exe --simulate info from the folder: $out"
elif ! grep -q '^mode: normal' <<<"$out"; then
  fail "vorlix4x20-cli.exe --simulate info from the folder printed: $out"
fi
out=$(run "$folder/vorlix4x20.exe" --version 2>&1 | tr -d '\r') || true
[ "$out" = "vorlix4x20 $version" ] || fail "vorlix4x20.exe --version from the folder printed: $out"

[ "$failures" -eq 0 ] || exit 1
echo "$(wc -l <"$listing") files as listed, their DLLs beside them or Windows' own; both programs start from the folder"
