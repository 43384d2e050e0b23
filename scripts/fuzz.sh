#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz and runs them side by side, each
# for a bounded time, starting from the seeds in fuzz/corpus/<target>/.
# Inputs that reach new code are kept in fuzz/corpus-work/<target>/ (not
# committed); a crashing, leaking, undefined-behaviour or timing-out input is
# saved in build-fuzz/artifacts/<target>/ and makes the script exit non-zero.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default: 30 seconds, every target)
#
# A longer run is the same command with more seconds.  FUZZ_SEED=N makes
# libFuzzer's mutations repeatable (the test suite runs with a fixed seed, so
# that a CI run does not pass or fail by chance); without it every run
# explores anew.  Reproduce a finding
# with: build-fuzz/fuzz/fuzz_<target> build-fuzz/artifacts/<target>/<file>
# (FBA_FUZZ_STDOUT=1 shows the driver's messages).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
[ $# -gt 0 ] && shift
all_targets=(command_line matrix_file bound_file objective_file type_file batch_file model)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

# Longest input and the time one input may take, per target.
max_len() { case $1 in model) echo 16384 ;; *) echo 4096 ;; esac; }
timeout_of() { case $1 in model) echo 60 ;; *) echo 10 ;; esac; }

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFBA_FUZZ=ON -DFBA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets >/dev/null

logs=build-fuzz/logs
mkdir -p "$logs"
pids=()
for t in "${targets[@]}"; do
  [ -x "build-fuzz/fuzz/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  mkdir -p "fuzz/corpus-work/$t" "build-fuzz/artifacts/$t"
  rm -f "$logs/$t.log" "$logs/$t.rc"
  (
    set +e
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
      -timeout="$(timeout_of "$t")" -seed="${FUZZ_SEED:-0}" -rss_limit_mb=2048 -dict=fuzz/fba.dict -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$t/" "fuzz/corpus-work/$t" "fuzz/corpus/$t" \
      >"$logs/$t.log" 2>&1
    echo $? >"$logs/$t.rc"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

failed=0
printf '%-16s %6s %12s %8s %8s %8s  %s\n' target seconds executions cov ft corpus result
for t in "${targets[@]}"; do
  rc=$(cat "$logs/$t.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$logs/$t.log" | grep ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  findings=$(find "build-fuzz/artifacts/$t" -type f | wc -l)
  result=ok
  if [ "$rc" != 0 ] || [ "$findings" != 0 ]; then
    result="FAILED (exit $rc, $findings input(s) in build-fuzz/artifacts/$t, log $logs/$t.log)"
    failed=1
  fi
  printf '%-16s %6s %12s %8s %8s %8s  %s\n' "$t" "$seconds" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
if [ $failed -ne 0 ]; then
  for t in "${targets[@]}"; do
    [ "$(cat "$logs/$t.rc" 2>/dev/null || echo 1)" = 0 ] && continue
    echo "---- $t: end of $logs/$t.log" >&2
    tail -40 "$logs/$t.log" >&2
  done
fi
exit $failed
