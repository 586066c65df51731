#!/usr/bin/env bash
# Installs the Debian packages the build and the program need; with --tests also those that only the
# tests need (readers of the written files, a second compiler). Installs nothing when everything is
# already present.
set -euo pipefail

packages=(
    cmake g++ make pkg-config clang-format ccache
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
    libsqlite3-dev sqlite3
    libpq-dev postgresql-15
    libxlsxwriter-dev libzip-dev libqpdf-dev
    fonts-noto-cjk fonts-liberation2
    xdg-utils
)
if [ "${1:-}" = "--tests" ]; then
    packages+=(poppler-utils python3-openpyxl python3-docx libreoffice-writer-nogui clang)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "==> all packages present"
    exit 0
fi

echo "==> installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
