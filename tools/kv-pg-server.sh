#!/usr/bin/env bash
# A private PostgreSQL server for tests: a cluster of its own in a temporary
# folder, listening only on 127.0.0.1 on a free port and on a socket in that
# folder, with a password for its one role. The system's clusters are not touched.
#
#   tools/kv-pg-server.sh start STATE   starts it; STATE/env holds what reaches it
#   tools/kv-pg-server.sh stop STATE    stops it and removes its folder
#   tools/kv-pg-server.sh env STATE     prints STATE/env
#
# STATE/env sets PGHOST, PGPORT, PGUSER, PGDATABASE and PGPASSFILE (a .pgpass of
# the caller's own). The server refuses to run as root, so as root the cluster
# belongs to the system user kvpgtest (made when missing). It ends by itself
# after an hour should nobody stop it. Every step is bounded in time.
set -euo pipefail

die() { echo "kv-pg-server: $*" >&2; exit 1; }

readonly SERVER_USER=kvpgtest
readonly DATABASE=kvtest
readonly LIFETIME=3600

bindir() {
    local dir
    for dir in /usr/lib/postgresql/*/bin; do
        [ -x "$dir/postgres" ] && { echo "$dir"; return; }
    done
    die "PostgreSQL is not installed (postgresql)"
}

# Runs a command as the cluster's owner, for at most SECONDS.
as_owner() {
    local seconds=$1
    shift
    if [ "$(id -u)" -eq 0 ]; then
        timeout "$seconds" runuser -u "$SERVER_USER" -- "$@"
    else
        timeout "$seconds" "$@"
    fi
}

owner() {
    if [ "$(id -u)" -eq 0 ]; then
        id -u "$SERVER_USER" >/dev/null 2>&1 \
            || timeout 30 useradd --system --no-create-home --shell /usr/sbin/nologin "$SERVER_USER" \
            || die "cannot create the user $SERVER_USER"
        echo "$SERVER_USER"
    else
        id -un
    fi
}

# A port nobody listens on; the server's start tells whether it stayed free.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        if ! timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    die "no free port found"
}

start() {
    local state=$1
    local bin user dir password port
    bin=$(bindir)
    user=$(owner)
    mkdir -p "$state"
    [ ! -f "$state/env" ] || stop "$state"

    dir=$(mktemp -d /tmp/kv-pg-server.XXXXXX)
    chmod 0755 "$dir"
    mkdir "$dir/data" "$dir/socket"
    chown "$user" "$dir/data" "$dir/socket"
    chmod 0700 "$dir/data"
    password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    # The password reaches initdb through a file only its owner reads.
    install -m 0600 -o "$user" /dev/null "$dir/socket/pw"
    printf '%s\n' "$password" >"$dir/socket/pw"
    if ! as_owner 120 "$bin/initdb" -D "$dir/data" -U "$user" --auth=scram-sha-256 --pwfile="$dir/socket/pw" \
            --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        die "initdb failed"
    fi
    rm -f "$dir/socket/pw"

    local tries
    for tries in 1 2 3 4 5; do
        port=$(free_port)
        as_owner "$LIFETIME" "$bin/postgres" -D "$dir/data" -p "$port" -c listen_addresses=127.0.0.1 \
            -c unix_socket_directories="$dir/socket" -c fsync=off -c max_connections=60 \
            >"$dir/server.log" 2>&1 </dev/null &
        echo $! >"$dir/server.pid"
        if wait_ready "$bin" "$dir" "$port"; then
            break
        fi
        stop_server "$bin" "$dir"
        [ "$tries" -lt 5 ] || { cat "$dir/server.log" >&2; rm -rf "$dir"; die "the server did not start"; }
    done

    install -m 0600 /dev/null "$state/pgpass"
    printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$user" "$password" >"$state/pgpass"
    cat >"$state/env.tmp" <<ENV
KV_PG_DIR=$dir
PGHOST=127.0.0.1
PGPORT=$port
PGUSER=$user
PGDATABASE=$DATABASE
PGPASSFILE=$state/pgpass
ENV
    if ! PGPASSFILE="$state/pgpass" timeout 30 "$bin/createdb" -h 127.0.0.1 -p "$port" -U "$user" "$DATABASE"; then
        mv "$state/env.tmp" "$state/env"
        stop "$state"
        die "the test database could not be created"
    fi
    mv "$state/env.tmp" "$state/env"
    cat "$state/env"
}

wait_ready() {
    local bin=$1 dir=$2 port=$3
    for _ in $(seq 100); do
        kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || return 1
        timeout 5 "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" && return 0
        sleep 0.2
    done
    return 1
}

# A fast shutdown: open connections of a failed test must not hold it up.
stop_server() {
    local bin=$1 dir=$2
    [ -f "$dir/data/postmaster.pid" ] || return 0
    as_owner 30 "$bin/pg_ctl" stop -D "$dir/data" -m fast -w -t 20 >/dev/null 2>&1 && return 0
    local pid
    pid=$(head -n 1 "$dir/data/postmaster.pid")
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
}

stop() {
    local state=$1
    [ -f "$state/env" ] || return 0
    local dir
    dir=$(sed -n 's/^KV_PG_DIR=//p' "$state/env")
    case "$dir" in
    /tmp/kv-pg-server.*) ;;
    *) die "$state/env names no server folder" ;;
    esac
    stop_server "$(bindir)" "$dir"
    rm -rf "$dir"
    rm -f "$state/env" "$state/pgpass"
}

case "${1:-}" in
start) [ $# -eq 2 ] || die "usage: $0 start STATE"; start "$2" ;;
stop) [ $# -eq 2 ] || die "usage: $0 stop STATE"; stop "$2" ;;
env) [ $# -eq 2 ] || die "usage: $0 env STATE"; cat "$2/env" ;;
*) die "usage: $0 start|stop|env STATE" ;;
esac
