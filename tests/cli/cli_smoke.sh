#!/bin/sh
# Runs the real CLI binary through a shell pipe, as scripts use it: exit codes, which
# stream gets what, and bytes that are not UTF-8.
cli=$1
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

check() { # description, expected exit code, actual exit code, stdout must be empty (yes/no)
    if [ "$3" -ne "$2" ]; then
        echo "FAIL: $1: exit $3, expected $2"; failures=$((failures + 1))
    elif [ "$4" = yes ] && [ -s "$out" ]; then
        echo "FAIL: $1: wrote to standard output"; failures=$((failures + 1))
    elif [ "$4" = no ] && [ ! -s "$out" ]; then
        echo "FAIL: $1: wrote nothing to standard output"; failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

printf 'docker run -p 80:80 nginx\n' | "$cli" >"$out" 2>"$err"
check "converts" 0 $? no
grep -q '^      - 80:80$' "$out" || { echo "FAIL: port line missing"; failures=$((failures + 1)); }

printf 'docker run -d\n' | "$cli" >"$out" 2>"$err"
check "no image" 1 $? yes
[ -s "$err" ] || { echo "FAIL: no reason on standard error"; failures=$((failures + 1)); }

printf 'docker run \377nginx\n' | "$cli" >"$out" 2>"$err"
check "invalid UTF-8" 2 $? yes
grep -q 'not valid UTF-8' "$err" || { echo "FAIL: no UTF-8 message"; failures=$((failures + 1)); }

"$cli" --bogus </dev/null >"$out" 2>"$err"
check "unknown option" 2 $? yes

printf 'nginx' | "$cli" --instructions >"$out" 2>"$err"
check "instructions" 0 $? no
grep -q '^   docker-compose up -d$' "$out" || { echo "FAIL: instructions missing"; failures=$((failures + 1)); }

printf 'docker run -e A=1 -p 80:80 nginx' | "$cli" --all-options >"$out" 2>"$err"
check "all options" 0 $? no
grep -q '^    image: nginx$' "$out" || { echo "FAIL: image line missing with --all-options"; failures=$((failures + 1)); }

# Two commands in the ordinary mode: the file of the first, and a notice on standard error.
printf 'docker run -d nginx\ndocker run -d redis\n' | "$cli" >"$out" 2>"$err"
check "notices" 0 $? no
grep -q '^Бележка: ' "$err" || { echo "FAIL: no notice on standard error"; failures=$((failures + 1)); }
! grep -q 'Бележка' "$out" || { echo "FAIL: a notice on standard output"; failures=$((failures + 1)); }

printf 'docker run -d nginx\ndocker run -d redis\n' | "$cli" --quiet >"$out" 2>"$err"
check "quiet" 0 $? no
[ ! -s "$err" ] || { echo "FAIL: --quiet wrote to standard error"; failures=$((failures + 1)); }

exit $failures
