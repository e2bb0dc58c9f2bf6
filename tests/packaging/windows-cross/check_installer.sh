#!/usr/bin/env bash
# The installer as a user meets it, in a fresh Wine prefix: a silent install (/S) puts the
# zip's files into Program Files, a Start-menu shortcut and an uninstaller registered under
# Add/Remove Programs; the program the shortcut names opens its window; a silent uninstall
# takes all of it away again. Needs DISPLAY (scripts/package-windows starts an Xvfb).
#   check_installer.sh SETUP_EXE ZIP VERSION [SCREENSHOT.png]
set -euo pipefail
setup=$1 zip=$2 version=$3 screenshot=${4:-}
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

work=$(mktemp -d)
wine_cleanup+=("rm -rf '$work'")
wine_prefix "$work/prefix"

passed=0 failed=0
check() { # description, command...
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAILED: $description" >&2
        failed=$((failed + 1))
    fi
}

product='Docker Run → Docker Compose Конвертор'
install_dir="$WINEPREFIX/drive_c/Program Files/Docker Compose Converter"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ComposeConverter'
# reg query prints in the console's code page, which has no Cyrillic; reg export writes UTF-16.
registry_value() {
    rm -f "$work/key.reg"
    "$wine" reg export "$key" "$(windows_path "$work/key.reg")" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' |
        sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" | sed -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

"$wine" "$setup" /S
"$wineserver" -w

# Every file of the zip, and nothing else but the uninstaller.
unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$work/zip-files"
(cd "$install_dir" && find . -type f | sed 's|^\./||' | grep -vx uninstall.exe | sort) >"$work/installed-files"
check "the installed files are the zip's" diff "$work/zip-files" "$work/installed-files"
check "the uninstaller is there" test -f "$install_dir/uninstall.exe"
check "the Start-menu shortcut is there" test -f "$shortcut"
check "Add/Remove Programs names the program" test "$(registry_value DisplayName)" = "$product"
check "Add/Remove Programs has the version" test "$(registry_value DisplayVersion)" = "$version"
check "Add/Remove Programs runs the uninstaller" \
    test "$(registry_value UninstallString)" = '"C:\Program Files\Docker Compose Converter\uninstall.exe"'

# The shortcut's target, as Windows keeps it in the link's LinkInfo (local base path).
target=$(grep -a -o 'C:\\[^[:cntrl:]]*\.exe' "$shortcut" | sed -n 1p || true)
check "the shortcut points at the installed window" \
    test "$target" = 'C:\Program Files\Docker Compose Converter\compose-converter.exe'

# The window from the shortcut's target, in the folder the shortcut starts it in.
(cd "$install_dir" && exec "$wine" "$target" >/dev/null 2>&1) &
check "the installed window opens" wait_for_window "$product" 120 >/dev/null
if [[ -n $screenshot ]] && command -v import >/dev/null; then
    sleep 2
    import -window "$(wait_for_window "$product" 10)" "$screenshot"
    echo "check_installer: wrote $screenshot"
fi
"$wineserver" -k

# The uninstaller copies itself to a temporary folder and runs from there; -w waits for it.
"$wine" "$install_dir/uninstall.exe" /S
"$wineserver" -w
check "the uninstaller removes the folder" test ! -e "$install_dir"
check "the uninstaller removes the shortcut" test ! -e "$shortcut"
check "the uninstaller removes its registry key" test -z "$(registry_value DisplayName)"

echo "installer: $passed passed, $failed failed"
((failed == 0))
