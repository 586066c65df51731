#!/usr/bin/env bash
# Builds the program and its tests with the address and undefined-behaviour sanitizers in
# build-asan/ and runs the whole suite there: a read of freed memory, an overflow or undefined
# behaviour ends the test that caused it, so such a fault is caught in the change that makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keys on paths relative to the checkout, so every clone of the tree shares one cache.
export CCACHE_BASEDIR="$PWD"
# The line tables name the folder built in; leaving it out of ccache's key lets CI's clone reuse the
# objects of another checkout (a debugger there shows that checkout's paths, which CI never needs).
export CCACHE_NOHASHDIR=1

echo "==> configuring build-asan"
# Line tables are all a sanitizer's stack needs; full debug information only slows the build.
# Warnings are the main build's gate (.ci/run builds it with -Werror); this build looks for faults
# at run time. Every option is given, as scripts/build.sh does.
cmake -S . -B build-asan -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DROSTER_SANITIZE=ON -DROSTER_TESTS=ON -DROSTER_BENCH=OFF -DROSTER_WERROR=OFF >/dev/null
echo "==> building build-asan"
cmake --build build-asan --parallel "$(nproc)"

echo "==> testing under the sanitizers"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# LeakSanitizer stays on, without suppressions: the whole suite, Qt's own allocations at exit
# included, reports no leak, so a leak of ours fails its test. Qt's libraries have no frame
# pointers; for whole stacks of a leak inside them, run the test again with
# ASAN_OPTIONS=fast_unwind_on_malloc=0 (it makes the suite several times slower).
cd build-asan
ctest --output-on-failure --timeout 900 --parallel "$(nproc)" "$@"
