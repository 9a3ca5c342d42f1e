#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing, so a second
# run installs nothing. Usage: scripts/deps.sh [extra package ...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libspdlog-dev libfmt-dev libglm-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev fonts-dejavu-core
  libbullet-dev libzstd-dev librecast-dev
  # The network layer (libcurl), the loopback servers of its tests (cpp-httplib), ad creatives.
  libcurl4-openssl-dev libcpp-httplib-dev libsdl2-image-dev zlib1g-dev
  # Opening an address (the privacy policy, the store page) in the desktop's browser.
  xdg-utils
  xvfb xauth python3
  # notify-send: the reminders the user's timers show on the desktop.
  libnotify-bin
  # The fuzz step: clang, its libFuzzer and sanitizer runtimes, llvm-symbolizer for its reports.
  clang libclang-rt-14-dev llvm
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
