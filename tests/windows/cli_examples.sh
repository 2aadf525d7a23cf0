#!/usr/bin/env bash
# vorlix4x20-cli.exe under Wine as a Windows user runs it: the README's command-line examples
# from a copy of examples/ whose text files have the CRLF line ends a Windows editor writes,
# every file named by a drive-letter path with backslashes (Wine shows the Unix root as Z:).
# Then the calls without a module, which must say so. Wine's settings come from the
# environment (scripts/windows, or the test's own in tests/CMakeLists.txt).
# Usage: cli_examples.sh PROGRAM.exe SOURCE_DIR
set -euo pipefail
exe=$1
source_dir=$2
wine=${WINE:-wine}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/examples" "$work/examples"
cd "$work/examples"
for f in *.hex *.ini; do sed -i 's/\r*$/\r/' "$f"; done

windows_path() {
  local full
  full=$(realpath -m "$1")
  printf 'Z:%s' "${full//\//\\}"
}

# The program with every argument that names a file turned into a Windows path.
run() {
  local args=() a
  for a in "$@"; do
    case "$a" in
      *.hex | *.ini | *.h | *.jsonl | *.state) args+=("$(windows_path "$a")") ;;
      *) args+=("$a") ;;
    esac
  done
  "$wine" "$exe" "${args[@]}"
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The block after "<!-- examples -->", less its own "cd" and program lines.
script=$(awk '/<!-- examples -->/ {found = 1; next}
              found && /^```sh/ {inside = 1; next}
              inside && /^```/ {exit}
              inside' "$source_dir/README.md" | grep -v -e '^cd ' -e '^cli=')
[ -n "$script" ] || fail "no examples block in README.md"
cli="run --simulate --sim-state module.state"
while IFS= read -r line; do
  echo "+ $line"
  eval "$line" || fail "$line"
done <<<"$script"

# What the examples wrote reads back as written.
[ -s SplashContent.h ] || fail "SplashContent.h was not written"
[ -s check.hex ] || fail "check.hex was not written"
grep -q '"result":"ok"' provision.jsonl || fail "provision.jsonl has no successful module: $(cat provision.jsonl)"

# No module: the real-hardware backend's enumeration finds none of ours.
for command in list info; do
  echo "+ $command (no module)"
  if output=$("$wine" "$exe" --trace 1 "$command" 2>&1); then fail "$command succeeded without a module"; fi
  output=${output//$'\r'/}
  grep -q 'Device not found!' <<<"$output" || fail "$command said: $output"
done
echo "cli_examples: all passed"
