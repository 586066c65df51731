#!/usr/bin/env bash
# Installs what is missing, builds the program, assembles build/roster/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
ROSTER_TESTS=OFF ROSTER_BENCH=OFF ROSTER_WERROR=OFF scripts/build.sh
echo "==> starting build/roster/roster"
exec build/roster/roster "$@"
