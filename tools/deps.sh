#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (Debian 12).
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config unzip
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-multimedia-dev libxlsxwriter-dev libpcsclite-dev pcscd
  libgl-dev fonts-noto-cjk
  qt6-translations-l10n
  postgresql postgresql-client sqlite3
  dpkg-dev file desktop-file-utils
  libpcsclite1 vsmartcard-vpcd python3-virtualsmartcard
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
