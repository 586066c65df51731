#!/usr/bin/env bash
# Installs what is missing (the tests' packages too), builds the program and the tests and runs every
# test through ctest. CI sets ROSTER_WERROR=ON and ROSTER_BENCH=ON; a user's run leaves both off.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --tests
ROSTER_TESTS=ON ROSTER_BENCH="${ROSTER_BENCH:-OFF}" ROSTER_WERROR="${ROSTER_WERROR:-OFF}" scripts/build.sh
echo "==> testing"
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --timeout 300 "$@"
