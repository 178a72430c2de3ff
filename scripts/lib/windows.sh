# Shared by scripts/windows and scripts/test: Qt for Windows, cross-built
# once with MinGW-w64 into the user's cache, and the tools to run and pack
# Windows programs (Wine, Xvfb, wixl).

TARVEX_WINDOWS_PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    wine64 xvfb xauth wixl msitools librsvg2-bin zip unzip dpkg-dev
    cmake ninja-build perl python3 qt6-base-dev qt6-base-dev-tools
)

# Qt for Windows comes from the very source of Debian's Qt for Linux, so
# both builds see the same Qt.
TARVEX_QT_SOURCE_PACKAGE=qt6-base
TARVEX_QT_SOURCE_VERSION=6.4.2+dfsg-10
TARVEX_QT_CONFIGURE_OPTIONS=(
    -xplatform win32-g++ -qt-host-path /usr -release -shared
    -nomake examples -nomake tests -no-opengl -no-dbus -no-feature-sql
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz
)
# After "--": CMake options. Debian's source has neither src/3rdparty/wintab
# nor sqlite (so no Qt Sql above either).
TARVEX_QT_CMAKE_OPTIONS=(
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DFEATURE_tabletevent=OFF
)
TARVEX_MINGW_TOOLCHAIN=$tarvex_root/cmake/mingw-w64-x86_64.cmake
TARVEX_MINGW_TRIPLE=x86_64-w64-mingw32
TARVEX_WINE=/usr/lib/wine/wine64
# Every build on this machine waits for the others. A caller that already
# holds the lock sets TARVEX_BUILD_LOCK empty: flock would wait for itself.
TARVEX_BUILD_LOCK=${TARVEX_BUILD_LOCK-/tmp/tarvex-build.lock}

with_build_lock() {
    if [ -n "$TARVEX_BUILD_LOCK" ]; then
        flock "$TARVEX_BUILD_LOCK" "$@"
    else
        "$@"
    fi
}

tarvex_cache_root() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/tarvex"
}

# The cache folder's name carries a hash of everything the build depends
# on: another source, option or toolchain file is another folder.
qt_windows_dir() {
    local hash
    hash=$( {
        echo "$TARVEX_QT_SOURCE_PACKAGE $TARVEX_QT_SOURCE_VERSION"
        printf '%s\n' "${TARVEX_QT_CONFIGURE_OPTIONS[@]}" -- "${TARVEX_QT_CMAKE_OPTIONS[@]}"
        cat "$TARVEX_MINGW_TOOLCHAIN"
    } | sha256sum | cut -c1-16)
    echo "$(tarvex_cache_root)/qt-${TARVEX_QT_SOURCE_VERSION%%+*}-mingw64-$hash"
}

# A cache counts only when it was completed and no file of it changed since.
qt_windows_ready() {
    local dir=$1
    [ -f "$dir/tarvex-qt.sha256" ] && [ -x "$dir/bin/qt-cmake" ] || return 1
    (cd "$dir" && sha256sum --quiet --strict -c tarvex-qt.sha256 >/dev/null 2>&1)
}

# step NAME LOG COMMAND...: runs a step with its output in LOG; a failure
# names the step and the log.
step() {
    local name=$1 log=$2
    shift 2
    echo "  $name (log: $log)"
    if ! "$@" >"$log" 2>&1; then
        echo "Step '$name' failed; its log is $log (last lines below)" >&2
        tail -n 20 "$log" >&2
        return 1
    fi
}

# The source package through apt with a sources list of its own, so the
# system's sources stay as they are. The download folder is a cache: files
# already there with the right checksums are not fetched again.
fetch_qt_source() {
    local downloads=$1
    local apt_dir=$downloads/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources"
    cat >"$apt_dir/sources/src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    local apt_options=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources/src.sources" -o Dir::Etc::sourceparts=-
        -o "Dir::State::Lists=$apt_dir/lists" -o APT::Get::List-Cleanup=0
    )
    (
        cd "$downloads"
        if [ ! -f "${TARVEX_QT_SOURCE_PACKAGE}_${TARVEX_QT_SOURCE_VERSION}.dsc" ] \
            || ! apt-get "${apt_options[@]}" source --download-only \
                "$TARVEX_QT_SOURCE_PACKAGE=$TARVEX_QT_SOURCE_VERSION"; then
            apt-get "${apt_options[@]}" update
            apt-get "${apt_options[@]}" source --download-only "$TARVEX_QT_SOURCE_PACKAGE=$TARVEX_QT_SOURCE_VERSION"
        fi
    )
}

# Builds Qt for Windows into the cache unless a complete one is there; prints
# nothing but the steps. The build happens in a staging folder that becomes
# the cache folder only when every step succeeded.
ensure_qt_windows() {
    local dir
    dir=$(qt_windows_dir)
    if qt_windows_ready "$dir"; then
        return 0
    fi
    local root
    root=$(tarvex_cache_root)
    mkdir -p "$root/downloads"
    if [ -e "$dir" ]; then
        echo "Qt for Windows in $dir is incomplete or changed: building it again."
        rm -rf "$dir"
    fi
    local staging=$dir.staging
    rm -rf "$staging"
    mkdir -p "$staging/logs"
    local jobs=${TARVEX_QT_JOBS:-12}
    echo "Building Qt $TARVEX_QT_SOURCE_VERSION for Windows with $jobs jobs into $dir (about 100 CPU-minutes, once)."
    local started=$SECONDS
    step "fetching the source" "$staging/logs/fetch.log" fetch_qt_source "$root/downloads"
    step "unpacking the source" "$staging/logs/unpack.log" \
        dpkg-source -x "$root/downloads/${TARVEX_QT_SOURCE_PACKAGE}_${TARVEX_QT_SOURCE_VERSION}.dsc" "$staging/src"
    mkdir -p "$staging/build"
    step "configuring (holding $TARVEX_BUILD_LOCK)" "$staging/logs/configure.log" \
        with_build_lock bash -c 'cd "$1" && shift && "$@"' _ "$staging/build" \
        "$staging/src/configure" -prefix "$dir" "${TARVEX_QT_CONFIGURE_OPTIONS[@]}" \
        -- "${TARVEX_QT_CMAKE_OPTIONS[@]}" -DCMAKE_TOOLCHAIN_FILE="$TARVEX_MINGW_TOOLCHAIN"
    step "building (holding $TARVEX_BUILD_LOCK)" "$staging/logs/build.log" \
        with_build_lock cmake --build "$staging/build" --parallel "$jobs"
    step "installing" "$staging/logs/install.log" \
        env DESTDIR="$staging/root" cmake --install "$staging/build"
    mv "$staging/root$dir" "$staging/qt"
    cp -r "$staging/logs" "$staging/qt/build-logs"
    (cd "$staging/qt" && find . -type f ! -name tarvex-qt.sha256 -print0 | sort -z \
        | xargs -0 sha256sum >tarvex-qt.sha256)
    mv "$staging/qt" "$dir"
    rm -rf "$staging"
    echo "Qt for Windows is ready in $dir ($(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s, $jobs jobs)."
}

# configure_windows_build DIR [cmake options...]: a build folder of the
# project for Windows on the cached Qt (configured once; later calls only
# add the options).
configure_windows_build() {
    local dir=$1
    shift
    local qt
    qt=$(qt_windows_dir)
    with_build_lock "$qt/bin/qt-cmake" -S "$tarvex_root" -B "$dir" -G Ninja \
        --no-warn-unused-cli -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TARVEX_MINGW_TOOLCHAIN" "$@" >/dev/null
}

# build_windows DIR [TARGET...]: builds under the machine's build lock.
build_windows() {
    local dir=$1
    shift
    local jobs
    jobs=$(build_jobs)
    if [ $# -gt 0 ]; then
        with_build_lock cmake --build "$dir" -j"$jobs" --target "$@"
    else
        with_build_lock cmake --build "$dir" -j"$jobs"
    fi
}

# The DLLs a Windows program or library imports by name, one a line.
windows_imports() {
    "$TARVEX_MINGW_TRIPLE-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p'
}

# deploy_windows_dlls FOLDER: copies beside the programs in FOLDER every DLL
# that they or their Qt plugins import, directly or through another, found
# in Qt's bin folder or MinGW's runtime; the system's own DLLs are not found
# there and stay out. No windeployqt: Debian has no Qt tools for Windows.
deploy_windows_dlls() {
    local folder=$1 qt
    qt=$(qt_windows_dir)
    local gcc_dir pthread_dir
    gcc_dir=$(dirname "$("$TARVEX_MINGW_TRIPLE-g++-posix" -print-file-name=libstdc++-6.dll)")
    pthread_dir=$(dirname "$(realpath "$("$TARVEX_MINGW_TRIPLE-g++-posix" -print-file-name=libwinpthread-1.dll)")")
    local search=("$qt/bin" "$gcc_dir" "$pthread_dir")
    # The plugins the programs load: the windows platform, the native
    # style, and the picture formats that img/ and About.jpg may use.
    local plugin
    for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
        imageformats/qico.dll imageformats/qgif.dll; do
        mkdir -p "$folder/$(dirname "$plugin")"
        cp -f "$qt/plugins/$plugin" "$folder/$plugin"
    done
    # Qt looks for its plugins beside the program, not where it was built.
    printf '[Paths]\nPrefix=.\nPlugins=.\n' >"$folder/qt.conf"
    local queue=("$folder"/*.exe "$folder"/*/*.dll) seen=" " file dll dir found
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            case "$seen" in *" ${dll,,} "*) continue ;; esac
            seen+="${dll,,} "
            found=
            for dir in "${search[@]}"; do
                if [ -f "$dir/$dll" ]; then
                    found=$dir/$dll
                    break
                fi
            done
            [ -n "$found" ] || continue
            cp -f "$found" "$folder/$dll"
            queue+=("$folder/$dll")
        done < <(windows_imports "$file")
    done
}

# The Windows tests (ctest label windows), when Qt for Windows is in the
# cache: the unit, engine, tarvexctl and offscreen window tests and the fuzz
# corpora under Wine in a network namespace of their own (loopback only),
# then the end-to-end scenarios in the test LAN. Without the cache, one line
# says so and nothing else happens. Returns ctest's status.
run_windows_tests() {
    local linux_bin=$1
    local qt
    qt=$(qt_windows_dir)
    if ! qt_windows_ready "$qt"; then
        echo "Windows tests did not run: no Qt for Windows in $qt (scripts/windows --qt builds it once, about 100 CPU-minutes)."
        return 0
    fi
    ensure_package_list "${TARVEX_WINDOWS_PACKAGES[@]}" xdotool
    local dir=$tarvex_root/build-windows-test started=$SECONDS rc=0
    echo "Building the Windows tests in build-windows-test/ with $(build_jobs) jobs (about 5 minutes on 2 cores the first time)."
    configure_windows_build "$dir" -DCMAKE_BUILD_TYPE=Debug -DTARVEX_BUILD_TESTS=ON -DTARVEX_LINUX_BIN="$linux_bin"
    build_windows "$dir"
    local isolate=()
    if [ "$(id -u)" -eq 0 ]; then
        isolate=(unshare --net)
    elif unshare --user --map-root-user --net true 2>/dev/null; then
        isolate=(unshare --user --map-root-user --net)
    fi
    (cd "$dir" && "${isolate[@]}" bash -c 'ip link set lo up 2>/dev/null; exec "$@"' _ \
        ctest --output-on-failure --timeout 600 -L windows -E '^e2e_windows_') || rc=1
    (cd "$dir" && ctest --output-on-failure --timeout 600 -L windows -R '^e2e_windows_') || rc=1
    echo "Windows tests: $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s with the build."
    return "$rc"
}
