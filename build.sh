#!/usr/bin/env bash
# Installs what the game needs (Debian packages), builds it, and then
#   ./build.sh play   starts the game
#   ./build.sh test   runs the test suite
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake pkg-config libsdl1.2-compat-dev libsdl-image1.2-dev
          libgtest-dev libbenchmark-dev libpng-dev clang-format clang-tidy
          xvfb xdotool x11-apps x11-utils imagemagick)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build build -j "$(nproc)"

case "${1:-play}" in
    play) exec ./build/brickfall ;;
    test) cd build && exec ctest --output-on-failure -j "$(nproc)" ;;
    build) ;;
    *) echo "usage: $0 [play|test|build]" >&2; exit 2 ;;
esac
