#!/usr/bin/env bash
# Installs what building and running need, builds build/fba_batch (without
# the tests) and runs it on the sample model in examples/e_coli_core (one FBA
# solve).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DFBA_TESTS=OFF
cmake --build build -j "$(nproc)"
run_dir=$(mktemp -d)
cp examples/e_coli_core/prob_1_* "$run_dir"/
(cd "$run_dir" && "$OLDPWD/build/fba_batch" ./ 1 72 95 0 0)
echo "result file: $(cat "$run_dir/prob_1_result_1.txt")"
rm -rf "$run_dir"
