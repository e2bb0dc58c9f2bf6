# Sourced by scripts/package-windows and check_installer.sh: Wine on a private X server,
# set up as a Windows desktop looks to the window. The fonts and settings here are for the
# tests only; the zip and the installer carry none of them.

# Debian's wine64 keeps its programs in /usr/lib/wine when the wine package is absent.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# No crash dialogs, no .NET or Gecko installers, no menu entries on the host's desktop.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY

# Wine offers Windows programs the host's fonts through fontconfig. Only Liberation and
# DejaVu, outline fonts as Windows has: Qt's GDI font engine crashes under Wine on a
# bitmap-only font such as Noto Color Emoji, whose outline metrics Wine cannot give.
wine_fonts=$(mktemp -d)
cat >"$wine_fonts/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$wine_fonts/cache</cachedir>
</fontconfig>
FONTS
export FONTCONFIG_FILE=$wine_fonts/fonts.conf

# Z:\ is the Unix root in every Wine prefix.
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }

# Prints the first window whose title is exactly $1, once one is there, within $2 seconds;
# fails if none comes. xdotool's own --sync gives up with an X error when a window Wine
# makes and drops at start vanishes while it is being looked at, so each search is tried
# anew.
wait_for_window() {
    local title=$1 seconds=$2 window tries
    for ((tries = 0; tries < seconds * 4; tries++)); do
        window=$(xdotool search --name "^$title\$" 2>/dev/null | sed -n 1p || true)
        if [[ -n $window ]]; then
            echo "$window"
            return 0
        fi
        sleep 0.25
    done
    return 1
}

wine_cleanup=("rm -rf '$wine_fonts'")
wine_stop_all() {
    local step
    for step in "${wine_cleanup[@]}"; do eval "$step" 2>/dev/null || true; done
}
trap wine_stop_all EXIT

# An Xvfb of our own, so that no window shows on the developer's screen.
start_wine_display() {
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    wine_cleanup+=("kill $!")
    local tries=0
    until [[ -s $display_file ]]; do
        ((++tries > 100)) && { echo "Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    export DISPLAY=:$(cat "$display_file")
    rm -f "$display_file"
}

# Makes WINEPREFIX the prefix at $1, creating it on first use (slow: several seconds). Its
# wineserver ends a moment after the last program; `wineserver -w` waits for that.
# The window asks for Arial and Consolas, and Qt's default font is Tahoma: Wine's own
# Tahoma goes into the prefix, and Liberation's metric-compatible fonts stand in for the
# other two. With a second argument "desktop", the programs run inside one Wine desktop
# window of 1280x1024: without a window manager, Wine waits 2 s for every window it hides
# to be withdrawn, inside its own desktop not at all.
wine_prefix() {
    export WINEPREFIX=$1
    local desktop=${2:-}
    mkdir -p "$WINEPREFIX"
    wine_cleanup+=("WINEPREFIX='$WINEPREFIX' '$wineserver' -k")
    if [[ ! -f $WINEPREFIX/.harness-fonts ]]; then
        "$wine" wineboot --init
        cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf \
            "$WINEPREFIX/drive_c/windows/Fonts/"
        local replacements='HKCU\Software\Wine\Fonts\Replacements'
        "$wine" reg add "$replacements" /v Arial /d "Liberation Sans" /f >/dev/null
        "$wine" reg add "$replacements" /v Consolas /d "Liberation Mono" /f >/dev/null
        touch "$WINEPREFIX/.harness-fonts"
    fi
    if [[ $desktop == desktop ]]; then
        "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
        "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null
    else
        "$wine" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
    fi
    "$wineserver" -w
}
