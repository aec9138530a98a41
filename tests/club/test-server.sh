#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the club tests, in a temporary folder, reached
# through a unix socket in that folder; it also listens on 127.0.0.1 at a free port,
# where it lets nobody in (a client's sslmode only applies there).
#   test-server.sh start STATE   makes and starts the cluster; STATE (a file) holds its folder
#                                and, on the next lines, the cluster's superuser and port
#   test-server.sh stop STATE    stops the server (kept for start-again)
#   test-server.sh resume STATE  starts the stopped server again
#   test-server.sh remove STATE  stops it and removes the folder and STATE
# initdb refuses to run as root: then the server runs as the user nobody, which owns the
# folder. The cluster's superuser is the user running the server.
set -euo pipefail
# The server runs as another user, who may not enter the current folder.
cd /
command=$1
state=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "test-server.sh: the PostgreSQL server is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

options() {
  echo "-c listen_addresses=127.0.0.1 -p $2 -c unix_socket_directories='$1'" \
    "-c fsync=off -c max_connections=60"
}

case "$command" in
  start)
    folder=$(mktemp -d /tmp/kestrova-club-XXXXXX)
    chmod 755 "$folder"
    [ "$(id -u)" -eq 0 ] && chown nobody: "$folder"
    superuser=$(id -un)
    [ "$(id -u)" -eq 0 ] && superuser=nobody
    as_server "$bin/initdb" -D "$folder/data" --auth-local=trust --auth-host=reject \
      --no-sync -E UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 ||
      { cat "$folder/initdb.log" >&2; exit 1; }
    for attempt in $(seq 1 40); do
      port=$((20000 + RANDOM % 30000))
      printf '%s\n%s\n%s\n' "$folder" "$superuser" "$port" > "$state"
      if as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
        -o "$(options "$folder" "$port")" start >/dev/null; then
        exit 0
      fi
    done
    cat "$folder/server.log" >&2
    exit 1
    ;;
  stop | resume)
    folder=$(head -n 1 "$state")
    action=start
    [ "$command" = stop ] && action="stop -m fast"
    as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
      -o "$(options "$folder" "$(sed -n 3p "$state")")" $action >/dev/null
    ;;
  remove)
    [ -f "$state" ] || exit 0
    folder=$(head -n 1 "$state")
    as_server "$bin/pg_ctl" -D "$folder/data" -w stop -m immediate >/dev/null 2>&1 || true
    rm -rf "$folder" "$state"
    ;;
  *)
    echo "usage: test-server.sh start|stop|resume|remove STATE" >&2
    exit 64
    ;;
esac
