# Sourced by scripts/package-windows (after common.sh): builds Qt for 64-bit Windows with
# MinGW-w64 from Debian's qt6-base source of the host's Qt version, once, into a cache folder
# that later runs (and CI on a kept machine) reuse. Sets qt_windows to the installed Qt.

# What the window needs of Qt, and nothing else: Core, Gui, Widgets, the windows platform
# plugin and the Windows styles, plus Qt Test for the window's tests under Wine. Each line
# that turns a feature off says why; docs/packaging.md explains them at more length.
qt_windows_features=(
    # Shared DLLs, so that a user can relink the programs with another Qt (LGPL-3.0).
    -DBUILD_SHARED_LIBS=ON
    # The window draws with the raster engine: no OpenGL or Vulkan context, no Qt OpenGL DLL.
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
    # Modules the programs never load: no database, no network, no D-Bus, no printing, no
    # thread pools, no XML.
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    # Qt Test for tests/window; none of the programs links it and the zip leaves it out.
    -DFEATURE_testlib=ON
    # The libraries Qt bundles, built for Windows, in place of the host's Linux ones.
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_libb2=OFF -DFEATURE_system_textmarkdownreader=OFF
    # With DirectWrite 3, qwindows.dll wants QWindowsDirectWriteFontDatabase, which this
    # MinGW build does not compile: the plugin fails to link. GDI's font database serves.
    -DFEATURE_directwrite3=OFF
    # Debian's source leaves out src/3rdparty/wintab, which tablet events need.
    -DFEATURE_tabletevent=OFF
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
)

# The host's Qt tools (moc, rcc, uic) serve the cross build; they must be the same version.
qt_host_options=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# The first archive URI of the host's own apt sources that serves its release (not the
# security archive): a deb-src line for it goes into a private apt configuration.
host_archive_uri() {
    local codename=$1 file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        # deb822 stanzas: the URIs of a stanza whose Suites has the codename.
        awk -v want="$codename" '
            function flush() { if (uris != "" && suites ~ ("(^| )" want "( |$)")) print uris; uris = suites = "" }
            /^[[:space:]]*$/ { flush(); next }
            /^URIs:/ { uris = $2 }
            /^Suites:/ { $1 = ""; suites = $0 " " }
            END { flush() }
        ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        # One-line entries: "deb [options] URI SUITE COMPONENTS".
        sed -n -E "s/^deb(\s+\[[^]]*\])?\s+(\S+)\s+$codename\s.*/\2/p" "$file"
    done
}

# Downloads and unpacks Debian's qt6-base source of the given version into $2, with apt
# pointed at files of its own under $3: the machine's sources and lists stay as they are.
fetch_qt_source() {
    local version=$1 source_dir=$2 apt_dir=$3
    local codename uri
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=${CONVERTER_DEBIAN_ARCHIVE:-$(host_archive_uri "$codename" | sed -n 1p)}
    if [[ -z $uri ]]; then
        echo "No Debian archive for $codename in the apt sources; set CONVERTER_DEBIAN_ARCHIVE" >&2
        return 1
    fi
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
        "$apt_dir/download"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $codename main" \
        >"$apt_dir/sources.list"
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "Debug::NoLocking=true" -o "APT::Sandbox::User=$(id -un)"
    )
    echo "Fetching qt6-base $version source from $uri"
    apt-get "${apt_options[@]}" -qq update
    (cd "$apt_dir/download" && apt-get "${apt_options[@]}" -qq source --download-only "qt6-base=$version")
    rm -rf "$source_dir"
    dpkg-source --no-check -x "$apt_dir"/download/qt6-base_*.dsc "$source_dir" >/dev/null
}

# Builds Qt unless the cache holds a build of the same version, options and compiler.
# Debian's orig tarball has no prebuilt documentation or examples to skip; configure goes
# straight through CMake with the project's MinGW-w64 toolchain file.
build_qt_windows() {
    local qt_version toolchain=$root/cmake/mingw-w64-x86_64.cmake key
    qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
    key=$(
        {
            printf '%s\n' "${qt_windows_features[@]}" "${qt_host_options[@]}"
            x86_64-w64-mingw32-g++-posix --version | sed -n 1p
            dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
            cat "$toolchain"
        } | sha256sum | cut -c1-12
    )
    local cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/compose-converter
    qt_windows=$cache_root/qt-$qt_version-mingw-w64-x86_64-$key
    if [[ -f $qt_windows/.complete ]]; then
        echo "Qt for Windows: $qt_windows (cached)"
        return 0
    fi

    local work=$root/build/windows/qt
    fetch_qt_source "$qt_version" "$work/source" "$work/apt"
    rm -rf "$work/build" "$qt_windows"
    echo "Building Qt $qt_version for Windows into $qt_windows (log: $work/build.log)"
    local started=$SECONDS
    if ! {
        cmake -S "$work/source" -B "$work/build" -G Ninja --toolchain "$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$qt_windows" \
            "${qt_host_options[@]}" "${qt_windows_features[@]}" &&
            cmake --build "$work/build" &&
            cmake --install "$work/build"
    } >"$work/build.log" 2>&1; then
        tail -n 40 "$work/build.log" >&2
        echo "Qt's build failed; the whole log is $work/build.log" >&2
        return 1
    fi
    echo "Qt for Windows built in $((SECONDS - started)) s"
    # The licence texts that go into the zip, kept with the build for runs without the source.
    mkdir -p "$qt_windows/licenses"
    cp "$work/source/LICENSES/LGPL-3.0-only.txt" "$work/source/LICENSES/GPL-3.0-only.txt" \
        "$work/source/debian/copyright" "$qt_windows/licenses/"
    rm -rf "$work/build"
    touch "$qt_windows/.complete"
}
