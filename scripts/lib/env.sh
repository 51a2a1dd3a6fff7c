# Sourced by the scripts: a private ODBC set-up and a throwaway PostgreSQL
# cluster for tests, benchmarks and the demo.

odbc_driver_path() {  # odbc_driver_path FILE: where Debian put an ODBC driver
  local f
  for f in /usr/lib/*/odbc/"$1" /usr/lib/odbc/"$1"; do
    [ -e "$f" ] && { echo "$f"; return 0; }
  done
  echo "missing ODBC driver $1" >&2
  return 1
}

# write_odbc_ini DIR: private odbcinst.ini/odbc.ini under DIR, exported
# through ODBCSYSINI/ODBCINI so the machine's own files are never touched.
write_odbc_ini() {
  local dir=$1
  mkdir -p "$dir"
  cat >"$dir/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite3 ODBC driver
Driver=$(odbc_driver_path libsqlite3odbc.so)
Threading=2

[PostgreSQL]
Description=PostgreSQL ODBC driver (bytes pass as they are, UTF-8)
Driver=$(odbc_driver_path psqlodbca.so)
INI
  : >"$dir/odbc.ini"
  export ODBCSYSINI=$dir ODBCINI=$dir/odbc.ini
}

PG_DATA=""
PG_PORT=""
PG_BIN=""

# pg_as TOOL ARGS...: runs a PostgreSQL tool as the postgres user when we
# are root, from / (a folder that user may enter: the checkout's may be
# closed to it, and the tools then warn on standard error); every path given
# to the tools is whole.
pg_as() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

# pg_start: initdb + start on a free private port, socket in the data folder.
# Sets PG_DATA, PG_PORT and BREVANT_TEST_PG (an ODBC connection string).
# A failed start says why on standard error (the tool's words, the server's
# log) and stops and removes whatever it had made.
pg_start() {
  PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$PG_BIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  PG_DATA=$(mktemp -d /tmp/brevant-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$PG_DATA"
  chmod 700 "$PG_DATA"
  pg_as "$PG_BIN/initdb" -D "$PG_DATA/db" -U postgres --auth=trust -E UTF8 --locale=C >"$PG_DATA/initdb.log" 2>&1 \
    || { cat "$PG_DATA/initdb.log" >&2; pg_stop; return 1; }
  # Every login is trusted but those of the group brevant_password_login,
  # which give a password (the tests of a login the server refuses).
  { echo "host all +brevant_password_login 127.0.0.1/32 scram-sha-256"; cat "$PG_DATA/db/pg_hba.conf"; } \
    >"$PG_DATA/hba.new" && cat "$PG_DATA/hba.new" >"$PG_DATA/db/pg_hba.conf" && rm -f "$PG_DATA/hba.new"
  # A random private port; one that another server took meanwhile (several
  # runs share a machine) means another try on another port.
  local try
  for try in 1 2 3 4 5 6 7 8; do
    PG_PORT=${PGPORT_TEST:-$(( 20000 + RANDOM % 20000 ))}
    pg_as "$PG_BIN/pg_ctl" -D "$PG_DATA/db" -l "$PG_DATA/server.log" -w -t 60 \
      -o "-p $PG_PORT -k $PG_DATA -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null 2>&1 \
      && break
    if [ -n "${PGPORT_TEST:-}" ] || [ "$try" -eq 8 ] || ! grep -q "Address already in use" "$PG_DATA/server.log"; then
      cat "$PG_DATA/server.log" >&2
      pg_stop
      return 1
    fi
    : >"$PG_DATA/server.log"
  done
  if ! pg_as "$PG_BIN/createdb" -h 127.0.0.1 -p "$PG_PORT" -U postgres brevant ||
    ! pg_as "$PG_BIN/psql" -q -h 127.0.0.1 -p "$PG_PORT" -U postgres \
      -c "CREATE ROLE brevant_password_login NOLOGIN" brevant; then
    echo "--- the server's log ($PG_DATA/server.log):" >&2
    cat "$PG_DATA/server.log" >&2
    pg_stop
    return 1
  fi
  export BREVANT_TEST_PG="Driver=PostgreSQL;Server=127.0.0.1;Port=$PG_PORT;Database=brevant;UID=postgres;PWD="
  export PG_PORT PG_DATA PG_BIN
}

pg_stop() {
  [ -n "$PG_DATA" ] || return 0
  pg_as "$PG_BIN/pg_ctl" -D "$PG_DATA/db" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DATA"
  PG_DATA=""
}
