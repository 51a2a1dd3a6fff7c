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

# test_port [LOW HIGH]: a random port for a test server, outside the
# kernel's range for the local ports of clients' connections (LOW HIGH, read
# from /proc/sys/net/ipv4/ip_local_port_range unless given): no client's
# connection can hold it, even while its server is down for a restart.
# Drawn from 10000 up where the range leaves ports there, else from 1024 up.
test_port() {
  local lo=${1:-} hi=${2:-}
  if [ -z "$lo" ]; then
    read -r lo hi </proc/sys/net/ipv4/ip_local_port_range || return 1
  fi
  local floor below above
  for floor in 10000 1024; do
    below=$((lo > floor ? lo - floor : 0))
    above=$((hi < 65535 ? 65535 - hi : 0))
    [ $((below + above)) -gt 0 ] && break
  done
  if [ $((below + above)) -eq 0 ]; then
    echo "the kernel's range for local ports ($lo-$hi) leaves no port for a test server" >&2
    return 1
  fi
  local r=$(( ((RANDOM << 15) | RANDOM) % (below + above) ))
  if [ "$r" -lt "$below" ]; then echo $((floor + r)); else echo $((hi + 1 + r - below)); fi
}

# pg_claim_port PORT: true when the server of PG_DATA may take PORT, which
# it keeps until pg_stop (through a stop and a start again): another test
# server of this machine never draws it meanwhile. The claim is a link
# /tmp/brevant-pg-port.PORT to the server's folder; one whose folder is
# gone was left by a run that ended without pg_stop, and is taken over.
pg_claim_port() {
  local claim=/tmp/brevant-pg-port.$1
  # -T: a claim there is never taken for a folder to put the link in.
  if ! ln -sT "$PG_DATA" "$claim" 2>/dev/null; then
    [ -L "$claim" ] && [ ! -e "$claim" ] || return 1
    rm -f "$claim" && ln -sT "$PG_DATA" "$claim" 2>/dev/null || return 1
  fi
  echo "$1" >"$PG_DATA/port"
}

# pg_release_port: lets go of the port the server of PG_DATA claimed.
pg_release_port() {
  [ -r "$PG_DATA/port" ] || return 0
  local claim
  claim=/tmp/brevant-pg-port.$(cat "$PG_DATA/port")
  [ "$(readlink "$claim")" = "$PG_DATA" ] && rm -f "$claim"
  rm -f "$PG_DATA/port"
}

# pg_start: initdb + start on a free private port (test_port), socket in
# the data folder. Sets PG_DATA, PG_PORT and BREVANT_TEST_PG (an ODBC
# connection string). A failed start says why on standard error (the tool's
# words, the server's log) and stops and removes whatever it had made.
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
  # A random private port; one another test server claimed is drawn again,
  # and so is one that something else of the machine holds (several runs
  # share a machine).
  local try
  for try in $(seq 1 20); do
    PG_PORT=${PGPORT_TEST:-$(test_port)} || { pg_stop; return 1; }
    if ! pg_claim_port "$PG_PORT" && [ -z "${PGPORT_TEST:-}" ]; then
      continue
    fi
    pg_as "$PG_BIN/pg_ctl" -D "$PG_DATA/db" -l "$PG_DATA/server.log" -w -t 60 \
      -o "-p $PG_PORT -k $PG_DATA -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null 2>&1 \
      && break
    if [ -n "${PGPORT_TEST:-}" ] || [ "$try" -eq 20 ] || ! grep -q "Address already in use" "$PG_DATA/server.log"; then
      echo "--- the server's log ($PG_DATA/server.log):" >&2
      cat "$PG_DATA/server.log" >&2
      pg_stop
      return 1
    fi
    pg_release_port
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
  pg_release_port
  rm -rf "$PG_DATA"
  PG_DATA=""
}
