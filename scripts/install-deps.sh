#!/usr/bin/env bash
# Installs every system package the build, the tests and the program need on a fresh Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  locales
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libqt6svg6 qt6-translations-l10n
  libgsoap-dev
  zlib1g-dev libsqlite3-dev libsodium-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-arphic-ukai fonts-arphic-uming fonts-arphic-gkai00mp fonts-noto-cjk fontconfig
  libfontconfig-dev
  xvfb xauth
  python3
  python3-pil
  cups printer-driver-cups-pdf libcups2-dev poppler-utils
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
