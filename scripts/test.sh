#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# a release build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; then runs every fuzz target for 30 seconds
# (scripts/fuzz.sh).  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFBA_TESTS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DFBA_SANITIZE=ON -DFBA_TESTS=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j "$jobs")

FUZZ_SEED=1 scripts/fuzz.sh 30
