#!/usr/bin/env bash
# Runs the same inputs through the Linux CLI and the Windows one and requires the same exit
# code and the same bytes on standard output: on Windows the CLI must not turn line feeds
# into CRLF or re-encode the UTF-8 (the instructions are Cyrillic). Standard error is for
# people and stays in text mode there, so its messages may end in CRLF; the text must match.
#   compare_with_native.sh NATIVE_CLI WINDOWS_CLI COMMANDS_FILE
# COMMANDS_FILE holds commands separated by lines of %%.
set -uo pipefail
native=$1 windows=$2 commands=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v dir="$work" 'BEGIN { n = 1 } /^%%$/ { n++; next } { print > (dir "/case-" n ".txt") }' "$commands"
# Inputs that a Windows user brings: CRLF line ends with cmd's and PowerShell's
# continuations, a byte-order mark, and inputs that fail.
printf 'docker run -d ^\r\n  -p 8080:80 ^\r\n  -v C:\\data:/data ^\r\n  nginx\r\n' >"$work/case-cmd-crlf.txt"
printf 'docker run -d `\r\n  --name web `\r\n  -p 80:80 `\r\n  nginx:1.25\r\n' >"$work/case-powershell-crlf.txt"
printf '\357\273\277docker run --restart always redis\r\n' >"$work/case-bom.txt"
printf 'docker run -d\r\n' >"$work/case-no-image.txt"
printf 'docker run \377nginx\n' >"$work/case-invalid-utf8.txt"

passed=0 failed=0
compare() { # name, input file, CLI arguments...
    local name=$1 input=$2
    shift 2
    "$native" "$@" <"$input" >"$work/native.out" 2>"$work/native.err"
    local native_status=$?
    "$windows" "$@" <"$input" >"$work/windows.out" 2>"$work/windows.err"
    local windows_status=$?
    if [[ $windows_status -ne $native_status ]]; then
        # Wine has once, in a fresh prefix, ended one run of 101 with a status of its own,
        # which the next run did not repeat. Say so, and run it once more: a difference of
        # the program's own comes back every time.
        echo "note: $name: exit $windows_status on Windows, $native_status on Linux; its standard error:"
        sed 's/^/    /' "$work/windows.err"
        echo "note: $name: running the Windows program once more"
        "$windows" "$@" <"$input" >"$work/windows.out" 2>"$work/windows.err"
        windows_status=$?
    fi
    if [[ $windows_status -ne $native_status ]]; then
        echo "FAIL: $name: exit $windows_status on Windows, $native_status on Linux"
        sed 's/^/    /' "$work/windows.err"
    elif ! cmp -s "$work/native.out" "$work/windows.out"; then
        echo "FAIL: $name: standard output differs (Linux, then Windows):"
        od -c "$work/native.out" | head -n 4
        od -c "$work/windows.out" | head -n 4
    elif ! cmp -s "$work/native.err" <(sed 's/\r$//' "$work/windows.err"); then
        echo "FAIL: $name: standard error differs:"
        cat "$work/native.err" "$work/windows.err"
    else
        passed=$((passed + 1))
        return
    fi
    failed=$((failed + 1))
}

for input in "$work"/case-*.txt; do
    name=$(basename "$input" .txt)
    compare "$name" "$input"
    compare "$name --instructions" "$input" --instructions
    compare "$name --all-options" "$input" --all-options
done
compare "--help" /dev/null --help
compare "--version" /dev/null --version
compare "unknown option" /dev/null --bogus

echo "$passed passed, $failed failed"
((failed == 0))
