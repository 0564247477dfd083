# Sourced by the benchmark scripts: the optimised build, the synthetic source database behind a private ODBC
# data source, and timing a command as the best of RUNS runs with its peak RSS.

now() { date +%s%N; }
seconds() { awk -v n="$1" 'BEGIN { printf "%.2f", n / 1e9 }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Configures and builds the named targets in the build folder (Release, no sanitizers); sets bin.
bench_build() {
  local build="$1"
  shift
  [ -x /usr/bin/time ] || { echo "$(basename "$0"): /usr/bin/time is missing (scripts/install-deps installs it)" >&2; exit 1; }
  mkdir -p "$build"
  echo "Building the optimised programs in $build..." >&2
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVEX_SANITIZE=OFF > "$build/bench-configure.log" 2>&1 ||
    { cat "$build/bench-configure.log" >&2; exit 1; }
  cmake --build "$build" --parallel 4 --target "$@" > "$build/bench-build.log" 2>&1 ||
    { tail -n 40 "$build/bench-build.log" >&2; exit 1; }
  bin="$build/bin"
  source scripts/odbc-source.sh
  odbc_find_driver "$build"
}

# The work folder with the source database of the student count (seed 1, indexed) as data source
# TarvexBench, which ODBCSYSINI and ODBCINI now point at. With REUSE_DB=1 a database already there is kept.
bench_source() {
  local work="$1" students="$2"
  if [ "${REUSE_DB:-0}" != 1 ] || [ ! -f "$work/source.db" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    echo "$students students: generating the source database..." >&2
    "$bin/make_source_db" "$work/source.db" "$students" 1
  fi
  odbc_write_source "$work/odbc" TarvexBench "$work/source.db"
  export ODBCSYSINI="$work/odbc"
  export ODBCINI="$work/odbc/odbc.ini"
}

# best_of <label> <prepare> <run>: calls the function prepare (untimed) then the function run, RUNS times;
# run times its commands through `timed`. Sets best_ns (the shortest wall time of run) and peak_kb (the
# largest peak RSS of the timed commands).
best_of() {
  local label="$1" prepare="$2" run="$3" i start elapsed
  best_ns=""
  peak_kb=0
  for ((i = 1; i <= runs; i++)); do
    echo "$label, run $i of $runs..." >&2
    "$prepare"
    timed_kb=0
    start=$(now)
    "$run"
    elapsed=$(( $(now) - start ))
    if [ -z "$best_ns" ] || [ "$elapsed" -lt "$best_ns" ]; then best_ns=$elapsed; fi
    if [ "$timed_kb" -gt "$peak_kb" ]; then peak_kb=$timed_kb; fi
  done
}

# timed <command ...>: runs the command under /usr/bin/time and raises timed_kb to its peak RSS.
timed() {
  local report status=0 kb
  report="$(mktemp)"
  /usr/bin/time -f '%M' -o "$report" "$@" || status=$?
  kb=$(tail -n 1 "$report")
  rm -f "$report"
  case "$kb" in ''|*[!0-9]*) kb=0 ;; esac
  if [ "$kb" -gt "$timed_kb" ]; then timed_kb=$kb; fi
  return "$status"
}
