# Shared by the scripts (sourced, not run): installs the Debian packages that are missing,
# then configures and builds a preset.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# What building the two programs needs, and what the window needs at run time.
build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev)
window_packages=(fonts-liberation fonts-noto-color-emoji)
# What the tests need on top: GoogleTest, a YAML 1.2 parser for the round-trip tests,
# Compose's schema check in Python, and an X server and clipboard client for the X11 test.
# The packaging tests validate the menu entry, metainfo and manual pages and build a .deb.
test_packages=(libgtest-dev libfyaml-dev python3 python3-ruamel.yaml python3-jsonschema
               xvfb xauth xclip xdotool
               desktop-file-utils appstream groff-base dpkg-dev file)

# Installs the named packages that dpkg does not know as installed, through sudo when not root.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} == 0)) && return 0

    echo "Installing Debian packages: ${missing[*]}"
    local as_root=()
    [[ $(id -u) -ne 0 ]] && as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Configures and builds a preset; further arguments go to the configure (-DNAME=VALUE).
build_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset"
}
