#!/usr/bin/env bash
# Pictures of the Windows build under Wine, for a person to look at: the zip's window at
# 700x850 and at 700x600, after converting a text of several commands with "Всички опции"
# ticked, so that the notice area holds a long list. Run after scripts/package-windows:
#   tests/packaging/windows-cross/screenshots.sh PORTABLE_FOLDER OUTPUT_DIR
# Needs imagemagick and xclip besides what scripts/package-windows installs.
set -euo pipefail
folder=$(realpath "$1") output=$(realpath -m "$2")
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
mkdir -p "$output"

if [[ -z ${SCREENSHOTS_DISPLAY:-} ]]; then
    start_wine_display
fi
work=$(mktemp -d)
wine_cleanup+=("rm -rf '$work'")
wine_prefix "$work/prefix"

product='Docker Run → Docker Compose Конвертор'
text='docker pull nginx
docker run -d -P --name web --network front --env-file ./web.env -v ./html:/usr/share/nginx/html -e TAG=${TAG:-latest} --cap-add NET_ADMIN --device /dev/fuse --gpus all --ulimit nofile=1024 --memory 512m --cpus 1.5 --user 1000 -w /app nginx:<tag> --config $(cat ./conf)
docker run -d redis
docker run -d --name db --network front -e POSTGRES_PASSWORD=<password> -v pgdata:/var/lib/postgresql/data postgres:16
docker run -d --name site -p 80:80 -v /srv/site:/usr/share/nginx/html --restart unless-stopped nginx:1.25'

# The centre of the region painted in the colour (the buttons are flat fills of theirs).
region_of() { # window, colour -> "width height x y"
    import -window "$1" "$work/window.png"
    local box
    box=$(convert "$work/window.png" -fill black +opaque "$2" -format '%@' info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { echo "no region of $2" >&2; return 1; }
    echo "${BASH_REMATCH[@]:1}"
}
click_at() { xdotool mousemove --window "$1" --sync "$2" "$3" click 1; sleep 0.5; }
click_colour() {
    local w h x y
    read -r w h x y < <(region_of "$1" "$2")
    click_at "$1" $((x + w / 2)) $((y + h / 2))
}

for size in 700x850 700x600; do
    (cd "$folder" && exec "$wine" compose-converter.exe >/dev/null 2>&1) &
    window=$(wait_for_window "$product" 60)
    xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}" || true
    sleep 1
    printf '%s' "$text" | xclip -selection clipboard -i
    click_colour "$window" '#2196F3' # Поставяне
    # "Всички опции" stands just right of the green Конвертирай button.
    read -r w h x y < <(region_of "$window" '#4CAF50')
    click_at "$window" $((x + w + 16)) $((y + h / 2))
    click_colour "$window" '#4CAF50' # Конвертирай
    xdotool mousemove --window "$window" --sync 5 5
    sleep 1
    import -window "$window" "$output/windows-$size.png"
    echo "screenshots: wrote $output/windows-$size.png ($(identify -format '%wx%h' "$output/windows-$size.png"))"
    "$wineserver" -k
    sleep 1
done
