#!/usr/bin/env bash
# Korvanel: install what is needed, build, and start the program or run the tests.
#   ./korvanel.sh run    build, create the data folder when absent, start
#   ./korvanel.sh test   build and run every test
#   ./korvanel.sh bench  build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD="$ROOT/build"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
          libgl-dev libsqlite3-dev libsodium-dev fonts-wqy-microhei poppler-utils xvfb xauth)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
}

build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$BUILD"
}

case "${1:-run}" in
run)
    install_packages
    build
    # The program takes "lib" in any case, so a "Lib" counts as the data folder.
    if [ -z "$(find "$BUILD" -mindepth 1 -maxdepth 1 -iname lib -type d)" ]; then
        echo "No data folder yet: creating $BUILD/lib (choose the password of 管理员)."
        "$BUILD/korvanel-mkdata" --folder "$BUILD" ${KORVANEL_SAMPLE:+--sample}
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/korvanel"
    fi
    exec "$BUILD/korvanel"
    ;;
test)
    install_packages
    build
    cd "$BUILD"
    ctest --output-on-failure -j "$(nproc)"
    ;;
bench)
    install_packages
    build
    # Every benchmark program, each on its own; one failing does not stop the others.
    failed=0
    for b in "$BUILD"/bench/bench_*; do
        [ -f "$b" ] && [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b" || { echo "$(basename "$b") failed" >&2; failed=1; }
    done
    exit "$failed"
    ;;
*)
    echo "usage: $0 [run|test|bench]" >&2
    exit 2
    ;;
esac
