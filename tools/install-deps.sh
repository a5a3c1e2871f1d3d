#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, generate its content, run and test.
# Skips apt entirely when everything is already there; uses sudo when not root.
set -euo pipefail
packages=(
  cmake g++ pkg-config make clang-format
  libcairo2-dev libpng-dev libpango1.0-dev libpugixml-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-mixer-dev libgtest-dev libbenchmark-dev
  default-jdk-headless
  espeak-ng lame
  fonts-liberation2 fonts-noto-core fonts-droid-fallback fonts-nanum
  xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
