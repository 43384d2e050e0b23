#!/usr/bin/env bash
# The benchmark in one command: builds fba_batch (Release) and the limit
# program, then runs every case and prints one table.  See bench/README.md.
#   bench/run.sh [--repeat N]      (N >= 3, default 5; also BENCH_REPEAT)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FBA_BENCH_BUILD:-$root/build-bench}
models=${FBA_MODELS:-$root/examples}

# COBRApy, the peer, is Debian's python3-cobra with its data package.
if ! /usr/bin/python3 -c "import cobra" 2>/dev/null && command -v apt-get >/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq python3-cobra python-cobra-data || true
fi

echo "building fba_batch and the limit program in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFBA_TESTS=OFF >/dev/null
cmake --build "$build" -j8 --target fba_batch >/dev/null
cc -O2 -std=c11 -D_DEFAULT_SOURCE -Wall -Wextra -o "$build/bench_limit" "$here/limit.c" -lglpk
cc -O2 -std=c11 -D_DEFAULT_SOURCE -Wall -Wextra -o "$build/bench_measure" "$here/measure.c"

python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/bench.py" --program "$build/fba_batch" --limit "$build/bench_limit" --measure "$build/bench_measure" --models "$models" \
  --table "$build/bench_table.txt" "$@"
