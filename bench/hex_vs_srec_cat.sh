#!/usr/bin/env bash
# Times the tool's HEX reader against srec_cat on the same file: a 4 MiB image as Intel
# HEX (about 11 MB of text), converted to a binary file by each, best of five runs.
# Builds bench_hex_load into BUILD_DIR (default build) and installs srecord if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

if ! command -v srec_cat >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends srecord >/dev/null; then
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends srecord >/dev/null
  fi
fi

BUILD_DIR=$build_dir scripts/build --target bench_hex_load >/dev/null
tool="$build_dir/bin/bench_hex_load"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" --generate "$work/image.hex"

# Best of five: the machine is shared, the minimum is the least disturbed run.
best() {
  local best_ns="" start end ns
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ns=$((end - start))
    if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
  done
  echo "$best_ns"
}

tool_ns=$(best "$tool" --convert "$work/image.hex" "$work/tool.bin")
srec_ns=$(best srec_cat "$work/image.hex" -intel -o "$work/srec.bin" -binary)

if ! cmp -s "$work/tool.bin" "$work/srec.bin"; then
  echo "the two binaries differ" >&2
  exit 1
fi

size=$(stat -c %s "$work/image.hex")
awk -v t="$tool_ns" -v s="$srec_ns" -v size="$size" 'BEGIN {
  printf "HEX file:            %.1f MB\n", size / 1e6
  printf "HEXFile/LoadHexImage %8.1f ms\n", t / 1e6
  printf "srec_cat             %8.1f ms\n", s / 1e6
  printf "ratio srec_cat/tool  %8.2f\n", s / t
}'
