#!/usr/bin/env bash
# Configures and builds the project in build/ (Release); the build also assembles the installation
# folder build/roster/. Every setting is passed on each call, so that no setting cached by one command
# (run.sh, test.sh, CI) leaks into another:
#   ROSTER_TESTS, ROSTER_BENCH, ROSTER_WERROR   ON or OFF (default OFF)
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the checkout, so every clone of the tree shares one cache.
export CCACHE_BASEDIR="$PWD"

# Unix Makefiles: their moc step runs on every build, so a new header is always seen.
echo "==> configuring"
cmake -S . -B build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    -DROSTER_TESTS="${ROSTER_TESTS:-OFF}" \
    -DROSTER_BENCH="${ROSTER_BENCH:-OFF}" \
    -DROSTER_WERROR="${ROSTER_WERROR:-OFF}" >/dev/null
echo "==> building"
cmake --build build --parallel "$(nproc)"
