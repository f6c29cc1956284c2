# Shared by run.sh, test.sh and bench.sh: installs what the build needs, then
# configures and builds into build/. Source it from the project root.
set -euo pipefail

KV_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-pdf-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libgl-dev
    libsqlcipher-dev libpq-dev postgresql libzip-dev libhunspell-dev hunspell-de-de libsodium-dev
    fonts-liberation poppler-utils xvfb xauth p7zip-full unzip
    cups printer-driver-cups-pdf
    lintian strace openbox xdotool x11-utils
    python3-dbf python3-dbfread
)

kv_install_packages() {
    local missing=()
    for pkg in "${KV_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

kv_build() {
    if [ ! -f build/build.ninja ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build build "$@"
}

kv_install_packages
