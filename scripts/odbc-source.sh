# Sourced by scripts/demo and bench/full_export: a private unixODBC configuration for a synthetic source
# database. unixODBC reads it through ODBCSYSINI (odbcinst.ini, the SQLite ODBC driver) and ODBCINI (odbc.ini,
# the data source); the system's ODBC configuration is never read or changed. Messages carry the caller's name.

# Sets odbc_driver and odbc_extension for a build folder; exits when either is missing.
odbc_find_driver() {
  local build="$1" candidate
  odbc_extension="$(find "$build/tests/fixtures" -maxdepth 1 -name 'libtableentrydescription.so' | head -n 1)"
  odbc_driver=""
  for candidate in "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)/odbc/libsqlite3odbc.so" \
                   /usr/lib/odbc/libsqlite3odbc.so /usr/lib64/odbc/libsqlite3odbc.so /usr/local/lib/odbc/libsqlite3odbc.so; do
    if [ -f "$candidate" ]; then odbc_driver="$candidate"; break; fi
  done
  [ -n "$odbc_driver" ] || { echo "$(basename "$0"): the SQLite ODBC driver (libsqliteodbc) is not installed" >&2; exit 1; }
  [ -n "$odbc_extension" ] || { echo "$(basename "$0"): the build did not produce libtableentrydescription.so" >&2; exit 1; }
}

# Writes odbcinst.ini and odbc.ini into a folder: one data source over an SQLite file, StepAPI on,
# GetTableEntryDescription loaded. Call odbc_find_driver first.
odbc_write_source() {
  local folder="$1" dsn="$2" database="$3"
  mkdir -p "$folder"
  cat > "$folder/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite 3 ODBC driver
Driver=$odbc_driver
INI
  cat > "$folder/odbc.ini" <<INI
[$dsn]
Driver=SQLite3
Database=$database
StepAPI=1
LoadExt=$odbc_extension
INI
}
