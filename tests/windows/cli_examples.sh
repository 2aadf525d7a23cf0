#!/usr/bin/env bash
# vorlix4x20-cli.exe under Wine as a Windows user runs it: the README's command-line examples
# from a copy of examples/ whose text files have the CRLF line ends a Windows editor writes,
# every file named by a drive-letter path with backslashes (Wine shows the Unix root as Z:).
# Then the calls without a module, which must say so. Wine's settings come from the
# environment (scripts/windows, or the test's own in tests/CMakeLists.txt).
# Usage: cli_examples.sh PROGRAM.exe SOURCE_DIR
set -euo pipefail
exe=$(realpath "$1")
source_dir=$2
wine=${WINE:-wine}
# Wine reads the Unix command line in the locale's character set.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/examples" "$work/examples"
cd "$work/examples"
for f in *.hex *.ini *.splash; do sed -i 's/\r*$/\r/' "$f"; done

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
      *.hex | *.ini | *.h | *.jsonl | *.state | *.splash) args+=("$(windows_path "$a")") ;;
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

# A name beyond the local code page reaches the program whole: Windows hands main() its
# arguments in that code page, where the combining mark is lost and the name is another.
echo "+ names beyond ASCII"
name=$(printf 'fi\314\210rmware-\303\251t\303\251.hex')  # UTF-8 bytes, whatever the locale
cp firmware.hex "$name"
output=$(run compare firmware.hex "$name" 2>&1) || fail "compare with a name beyond ASCII: $output"
grep -q 'The two files are identical!' <<<"$output" || fail "the name reached the program as another: $output"

# No module: the HID class enumeration finds Wine's own HID devices and none of ours; the
# trace shows each interface it looked at.
for command in list info; do
  echo "+ $command (no module)"
  if output=$("$wine" "$exe" --trace 1 "$command" 2>&1); then fail "$command succeeded without a module"; fi
  output=${output//$'\r'/}
  echo "$output"
  grep -q 'Device not found!' <<<"$output" || fail "$command did not say so"
  grep -qE 'vendor [0-9a-f]{4} product [0-9a-f]{4}, .* reports [0-9]+ / [0-9]+' <<<"$output" ||
    fail "$command traced no interface of the enumeration"
done
echo "cli_examples: all passed"
