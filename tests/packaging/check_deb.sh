#!/usr/bin/env bash
# Checks the Debian package as a user gets it: unpacks it into a temporary root, checks its
# control fields and its exact file list, runs the packaged CLI on the worked example and
# starts the packaged window under Xvfb until it maps.
#   check_deb.sh PACKAGE.deb VERSION APP_ID
#   check_deb.sh --cpack BUILD_DIR VERSION APP_ID   (packages BUILD_DIR first, into a temporary dir)
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $1 == --cpack ]]; then
    build_dir=$2
    shift 2
    if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log"
        echo "FAIL: cpack could not build the package"
        exit 1
    fi
    set -- "$work"/package/*.deb "$@"
fi
deb=$1 version=$2 app_id=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }

# Control fields: the version from CMake, the libraries found by dpkg-shlibdeps, the Qt
# platform plugins and the fonts.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == compose-converter ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends=$(field Depends) recommends=$(field Recommends)
for needed in 'libc6 (' 'libstdc++6 (' 'libqt6widgets6 (' 'libqt6gui6 (' 'libqt6core6 (' qt6-qpa-plugins; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks '$needed': $depends"
done
for needed in fonts-liberation fonts-noto-color-emoji; do
    [[ $recommends == *"$needed"* ]] || fail "Recommends lacks $needed: $recommends"
done
((failures == 0)) && ok "control fields ($depends)"

# The whole file list: a missing file breaks the menu entry, an extra one is usually a
# test program or a static library installed by mistake.
expected=$(sort <<LIST
./usr/bin/compose-converter
./usr/bin/compose-converter-cli
./usr/share/applications/$app_id.desktop
./usr/share/doc/compose-converter/changelog.gz
./usr/share/doc/compose-converter/copyright
./usr/share/icons/hicolor/128x128/apps/$app_id.png
./usr/share/icons/hicolor/16x16/apps/$app_id.png
./usr/share/icons/hicolor/256x256/apps/$app_id.png
./usr/share/icons/hicolor/32x32/apps/$app_id.png
./usr/share/icons/hicolor/48x48/apps/$app_id.png
./usr/share/icons/hicolor/64x64/apps/$app_id.png
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/compose-converter-cli.1.gz
./usr/share/man/man1/compose-converter.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
LIST
)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [[ $actual == "$expected" ]]; then
    ok "file list"
else
    fail "file list differs (< expected, > packaged):"
    diff <(echo "$expected") <(echo "$actual") | grep '^[<>]'
fi
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[[ $owners == root/root ]] || fail "files owned by $(echo $owners)"

# The menu entry points at what the package holds, and the metainfo at the menu entry.
desktop=$root/usr/share/applications/$app_id.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ -x $root/usr/bin/${exec_line%% *} ]] || fail "Exec=$exec_line is not a packaged program"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$app_id" ]] || fail "Icon= is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "metainfo has no release $version"
# (Whole files into variables: grep -q at the end of a pipe can stop it early, and with
# pipefail that would read as a failure.)
man_page=$(zcat "$root/usr/share/man/man1/compose-converter-cli.1.gz")
[[ $man_page == *"compose-converter-cli $version"* ]] || fail "the manual page does not carry version $version"
changelog=$(zcat "$root/usr/share/doc/compose-converter/changelog.gz")
[[ ${changelog%%$'\n'*} == "compose-converter ($version) "* ]] || fail "the changelog's latest entry is not $version"

# The programs find their libraries where the system keeps them: no RPATH or RUNPATH, which
# would make the loader search other places (and, for an empty entry, the current directory).
for program in compose-converter compose-converter-cli; do
    dynamic=$(readelf -d "$root/usr/bin/$program")
    [[ $dynamic != *RPATH* && $dynamic != *RUNPATH* ]] || fail "$program carries a search path: $(grep PATH <<<"$dynamic")"
done

# The packaged CLI on the worked example: the whole compose file, byte for byte.
cli=$root/usr/bin/compose-converter-cli
[[ $("$cli" --version) == "compose-converter-cli $version" ]] || fail "--version says '$("$cli" --version)'"
expected_compose="version: '3.8'

name: nginx

services:
  nginx:
    image: nginx:1.25
    ports:
      - 80:80
      - 443:443
    volumes:
      - /srv/site:/usr/share/nginx/html
    restart: unless-stopped
    logging:
      options:
        max-size: 10m
        max-file: 3
"
printf '%s' 'docker run -d --name web -p 80:80 -p 443:443 -v /srv/site:/usr/share/nginx/html --restart unless-stopped --log-opt max-size=10m --log-opt max-file=3 nginx:1.25' \
    | "$cli" >"$work/compose.yml"
if [[ $(cat "$work/compose.yml"; echo .) == "$expected_compose." ]]; then
    ok "packaged CLI converts the worked example"
else
    fail "packaged CLI wrote something else:"
    diff <(printf '%s' "$expected_compose") "$work/compose.yml"
fi

# The packaged window maps on a fresh X server, under the name and class its menu entry uses.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
if timeout 60 xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
        QT_QPA_PLATFORM=xcb "$1" 2>"$2" & gui=$!
        window=$(timeout 30 xdotool search --sync --onlyvisible --classname "^$3\$" | head -n 1)
        [[ -n $window && $(xdotool getwindowname "$window") == "Docker Run → Docker Compose Конвертор" ]]
        found=$?
        kill "$gui" 2>/dev/null; wait "$gui" 2>/dev/null
        exit "$found"' _ "$root/usr/bin/compose-converter" "$work/gui.log" "$wm_class"; then
    ok "packaged window maps"
else
    fail "packaged window did not map within 30 s"
    cat "$work/gui.log"
fi

echo "$failures failures"
((failures == 0))
