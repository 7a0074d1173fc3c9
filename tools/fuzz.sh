#!/usr/bin/env bash
# Builds the libFuzzer targets (build-fuzz/, clang 14) and runs each for the
# given number of seconds, a few at once, starting from its seed corpus in
# fuzz/corpus/. Prints per target the executions, libFuzzer's coverage
# (cov: edges, ft: features) and the crashes, hangs and memory blow-ups it
# found; failing inputs are kept in build-fuzz/fuzz-runs/<target>/.
# Usage: tools/fuzz.sh SECONDS [PARALLEL (default 4)] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: tools/fuzz.sh SECONDS [PARALLEL] [TARGET...]}
parallel=${2:-4}
shift $(( $# >= 2 ? 2 : 1 ))

bash tools/deps.sh clang-14 libclang-rt-14-dev
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMORA_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j6 > build-fuzz/build.log || { tail -40 build-fuzz/build.log; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

runs="$(pwd)/build-fuzz/fuzz-runs"
mkdir -p "$runs"
export QT_QPA_PLATFORM=offscreen
# Qt keeps process-lifetime allocations, and coroutines of a store that is
# gone stay parked: neither is a leak worth a report.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1"

run_one() {
  local target=$1 seconds=$2 runs=$3
  local work="$runs/$target"
  mkdir -p "$work/corpus" "$work/failures"
  cp -n fuzz/corpus/"$target"/* "$work/corpus/" 2>/dev/null || true
  # Fork mode keeps going after a failure, writing each failing input out.
  (cd "$work" && "$OLDPWD/build-fuzz/fuzz/$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$work/failures/" \
      -print_final_stats=1 corpus > "$work/log" 2>&1) || true
}
export -f run_one

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$runs"

printf '%-26s %14s %8s %8s %8s %8s %8s\n' target executions cov ft crashes hangs ooms
for target in "${targets[@]}"; do
  log="$runs/$target/log"
  # The fork mode's status lines: "#N: cov: C ft: F corp: ... oom/timeout/crash: o/t/c ...".
  line=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
  cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
  ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$line")
  read -r ooms hangs crashes < <(sed -E 's|.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*|\1 \2 \3|' <<<"$line")
  printf '%-26s %14s %8s %8s %8s %8s %8s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${crashes:-?}" \
    "${hangs:-?}" "${ooms:-?}"
done
