# Sourced by the club benchmarks, after bench/ten_year_archive.sh (which sets $cli).
# club_server: the script that starts and removes a throwaway PostgreSQL server.
club_server="$(pwd)/tests/club/test-server.sh"

# start_bench_club STATE: starts a server on a unix socket, keeping what it needs to remove
# it (`"$club_server" remove STATE`, the caller's trap) in the file STATE; sets the club up
# in it with a station login BENCH1, and sets $socket, $port, $superuser and $club (the
# club's address without a login).
start_bench_club() {
  "$club_server" start "$1"
  socket=$(sed -n 1p "$1")
  superuser=$(sed -n 2p "$1")
  port=$(sed -n 3p "$1")
  club="host=$socket port=$port dbname=postgres"
  "$cli" archive init-server "$club user=$superuser" >/dev/null
  psql -q -h "$socket" -p "$port" -U "$superuser" -d postgres \
    -c 'CREATE ROLE "BENCH1" LOGIN IN ROLE kestrova_station'
}
