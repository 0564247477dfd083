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
  [ -x /usr/bin/time ] ||
    { echo "$(basename "$0"): /usr/bin/time is missing (scripts/install-deps installs it)" >&2; exit 1; }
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

# The source database of the student count (seed 1, indexed), shared by the benchmarks as
# $build/bench-db/<students>/source.db (sets source_db), behind the data source TarvexBench, which
# ODBCSYSINI and ODBCINI now point at. With REUSE_DB=1 a database already there is kept.
bench_source() {
  local build="$1" students="$2" folder
  folder="$build/bench-db/$students"
  source_db="$folder/source.db"
  if [ "${REUSE_DB:-0}" != 1 ] || [ ! -f "$source_db" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    echo "$students students: generating the source database..." >&2
    "$bin/make_source_db" "$source_db" "$students" 1
  fi
  odbc_write_source "$folder/odbc" TarvexBench "$source_db"
  export ODBCSYSINI="$folder/odbc"
  export ODBCINI="$folder/odbc/odbc.ini"
}

# The statements a run logged (its log folder's first log), for the ceilings: $work/statements.bin for
# odbc_floor and $work/ceiling.sql for sqlite3, which write into $work/tsv-b and $work/tsv-a; sets statements.
bench_statements() {
  local work="$1" log
  log="$(find "$work/logs" -maxdepth 1 -name '*.log' | head -n 1)"
  "$bin/full_export_sql" --statements "$log" > "$work/statements.bin"
  {
    echo ".load $odbc_extension"
    "$bin/full_export_sql" "$log" "$work/tsv-a"
  } > "$work/ceiling.sql"
  statements=$(grep -c '^\.output .*\.tsv$' "$work/ceiling.sql")
}

# Times the logged statements through odbc_floor (sets b_ns, b_kb) and sqlite3 (sets a_ns, a_kb).
bench_ceilings() {
  local work="$1" label="$2"
  floor_prepare() { rm -rf "$work/tsv-b" && mkdir -p "$work/tsv-b"; }
  floor_run() { timed "$bin/odbc_floor" TarvexBench "$work/statements.bin" "$work/tsv-b" > /dev/null; }
  best_of "$label: B (odbc_floor)" floor_prepare floor_run
  b_ns=$best_ns; b_kb=$peak_kb
  sqlite_prepare() { rm -rf "$work/tsv-a" && mkdir -p "$work/tsv-a"; }
  sqlite_run() { timed sqlite3 -bail "$source_db" ".read $work/ceiling.sql"; }
  best_of "$label: A (sqlite3)" sqlite_prepare sqlite_run
  a_ns=$best_ns; a_kb=$peak_kb
}

# Times the logged statements through odbc_floor --photos (sets c_ns, c_kb, c_photos): B with every stored
# photo decoded and written again as a JPEG file, as the export must.
bench_photo_floor() {
  local work="$1" label="$2"
  photo_prepare() { rm -rf "$work/tsv-c" && mkdir -p "$work/tsv-c"; }
  photo_run() { timed "$bin/odbc_floor" --photos TarvexBench "$work/statements.bin" "$work/tsv-c" > "$work/c-summary.txt"; }
  best_of "$label: C (odbc_floor --photos)" photo_prepare photo_run
  c_ns=$best_ns; c_kb=$peak_kb
  c_photos=$(find "$work/tsv-c" -name 'photo-*.jpg' | wc -l)
}

# Runs the bridge with the arguments after the export and log folders of the work folder, timed; a failure
# ends the benchmark.
bench_bridge() {
  local work="$1"
  shift
  timed "$bin/tarvex_de" run --dsn=TarvexBench --user=bench --pwd=bench --school=1 --year=2 --path="$work/export" \
    --logpath="$work/logs" --log=consoleoff "$@" > "$work/host-lines.txt" 2> "$work/host-errors.txt" ||
    { echo "$(basename "$0"): the run failed; see $work/host-errors.txt" >&2; return 1; }
}

# Empties the work folder's export and log folders.
bench_clean_run() {
  rm -rf "$work/export" "$work/logs"
  mkdir -p "$work/export" "$work/logs"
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
