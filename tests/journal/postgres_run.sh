#!/ usr / bin / env bash
#Runs the journal's schema and query tests against a real PostgreSQL server, started here for the
#run in a temporary folder, on a Unix socket in that folder only(no TCP port), and stopped after.
#PostgreSQL refuses to run as root : as root the server runs as the `postgres` user, in a folder
#that user owns.Exit 77(skipped)only where no server can be started.
#postgres_run.sh JOURNAL_TESTS
set -uo pipefail
tests=$1

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "postgres_run.sh: no PostgreSQL server (Debian package postgresql, see scripts/setup); skipped" >&2
  exit 77
fi

as_server=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "postgres_run.sh: running as root and there is no postgres user; skipped" >&2
    exit 77
  fi
  as_server=(runuser -u postgres --)
fi

dir=$(mktemp -d /tmp/siftlab-pg-XXXXXX)
chmod 755 "$dir"
[ ${#as_server[@]} -gt 0 ] && chown postgres: "$dir"
cleanup() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$dir"
}
trap cleanup EXIT

if ! "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U siftlab --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1; then
  echo "postgres_run.sh: initdb failed; skipped" >&2
  cat "$dir/initdb.log" >&2
  exit 77
fi
# No TCP at all: the socket in the folder, on a port number of our own (it only names the socket).
port=$((40000 + $$ % 20000))
if ! "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-c listen_addresses='' -k $dir -p $port -c fsync=off" start >/dev/null 2>&1; then
  echo "postgres_run.sh: the server did not start; skipped" >&2
  cat "$dir/server.log" >&2
  exit 77
fi
if ! "${as_server[@]}" "$bindir/createdb" -h "$dir" -p "$port" -U siftlab journal >/dev/null 2>&1; then
  echo "postgres_run.sh: createdb failed" >&2
  exit 1
fi

export SIFTLAB_TEST_PG="postgresql://siftlab@localhost:$port/journal?host=$dir"
"$tests" --gtest_filter='Backends/JournalBackend.*/Postgres' --gtest_brief=1
