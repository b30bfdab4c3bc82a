#!/usr/bin/env bash
# Korvanel: install what is needed, build, and start the program or run the tests.
#   ./korvanel.sh run    build, create the data folder when absent, start
#   ./korvanel.sh test   build and run every test
#   ./korvanel.sh bench  build and run the benchmarks
#   ./korvanel.sh install  install into ~/.local/korvanel (or $KORVANEL_PREFIX/korvanel)
#                          with a desktop-menu entry; creates the data folder there
#   ./korvanel.sh test-sanitize  every test once more in a build with
#                        AddressSanitizer and UndefinedBehaviorSanitizer
#                        (its own folder build-sanitize)
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD="$ROOT/build"
SANITIZE_BUILD="$ROOT/build-sanitize"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev
          qt6-translations-l10n libgl-dev libsqlite3-dev libsodium-dev fonts-wqy-microhei
          poppler-utils xvfb xauth)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "==> 安装缺少的软件包 (apt-get): ${missing[*]}"
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
}

# sample_ignored folder: KORVANEL_SAMPLE fills only a data folder being created.
sample_ignored() {
    [ -n "${KORVANEL_SAMPLE:-}" ] || return 0
    echo "==> 数据文件夹 $1/lib 已经存在：KORVANEL_SAMPLE 只在创建数据文件夹时有效，现有数据不变。"
    echo "    示例数据见 README（korvanel-mkdata --sample 另建一个文件夹）。"
}

# build [target...]: configures once, then builds the targets (all without any).
build() {
    if [ ! -f "$BUILD/build.ninja" ]; then
        echo "==> 配置构建目录 $BUILD (cmake)"
    fi
    # KORVANEL_WERROR=ON (as CI sets it) turns every compiler warning into an error.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DKORVANEL_WERROR="${KORVANEL_WERROR:-OFF}" >/dev/null
    if [ $# -gt 0 ]; then
        echo "==> 编译 $* (首次约需一两分钟)"
        cmake --build "$BUILD" --target "$@"
    else
        echo "==> 编译程序、测试和基准测试 (首次需数分钟)"
        cmake --build "$BUILD"
    fi
}

case "${1:-run}" in
run)
    install_packages
    # Running needs the program and the data-folder builder only; the tests
    # and benchmarks are built by "test" and "bench".
    build korvanel korvanel-mkdata
    # The program takes "lib" in any case, so a "Lib" counts as the data folder.
    if [ -z "$(find "$BUILD" -mindepth 1 -maxdepth 1 -iname lib -type d)" ]; then
        echo "==> 还没有数据文件夹：创建 $BUILD/lib (请设定管理员的密码)"
        "$BUILD/korvanel-mkdata" --folder "$BUILD" ${KORVANEL_SAMPLE:+--sample}
    else
        sample_ignored "$BUILD"
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "==> 没有图形显示 (DISPLAY 未设置)：Korvanel 在虚拟屏幕 (Xvfb) 上运行，窗口不可见。"
        echo "    在桌面会话中运行本命令即可看到窗口。按 Ctrl+C 结束。"
        exec xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/korvanel"
    fi
    echo "==> 启动 Korvanel"
    exec "$BUILD/korvanel"
    ;;
test)
    install_packages
    build
    cd "$BUILD"
    ctest --output-on-failure -j "$(nproc)"
    ;;
test-sanitize)
    install_packages
    echo "==> 配置并编译带检测器的构建目录 $SANITIZE_BUILD (AddressSanitizer, UBSan)"
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DKORVANEL_SANITIZE=ON -DKORVANEL_WERROR="${KORVANEL_WERROR:-OFF}" "${launcher[@]}" >/dev/null
    cmake --build "$SANITIZE_BUILD"
    cd "$SANITIZE_BUILD"
    # Any finding fails its test. The one leak left alone on purpose is the
    # artwork cache, which keeps its pictures for the program's whole run.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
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
install)
    install_packages
    build korvanel korvanel-mkdata
    PREFIX="${KORVANEL_PREFIX:-$HOME/.local}"
    echo "==> 安装到 $PREFIX/korvanel (cmake --install)"
    cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
    if [ -z "$(find "$PREFIX/korvanel" -mindepth 1 -maxdepth 1 -iname lib -type d)" ]; then
        echo "==> 创建数据文件夹 $PREFIX/korvanel/lib (请设定管理员的密码)"
        "$PREFIX/korvanel/korvanel-mkdata" ${KORVANEL_SAMPLE:+--sample}
    else
        sample_ignored "$PREFIX/korvanel"
    fi
    echo "==> 完成：桌面项在 $PREFIX/share/applications/korvanel.desktop；桌面的应用程序菜单 (办公)"
    echo "    只列出它搜索的位置中的桌面项。也可以直接运行 $PREFIX/korvanel/korvanel"
    ;;
*)
    echo "usage: $0 [run|test|bench|install|test-sanitize]" >&2
    exit 2
    ;;
esac
