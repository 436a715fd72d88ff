#!/usr/bin/env bash
# Connection-per-request throughput of the level server on loopback, against
# the two servers a user could otherwise use to hand a level file to the
# tester app: Python's http.server, and nginx (one worker process, keep-alive
# off), both serving the same 551-byte level file. Rounds interleave the
# three servers so that load from elsewhere on the machine hits them alike.
# At the end the editor reports how late a timer on its GUI thread ever fired
# while it served: the server must never hold up the editor.
#
#   bench/server/run.sh [BUILD_DIR]      # BUILD_DIR holds bench/bench_server_host (default build/)
#
# Settings: ROUNDS (3), DURATION seconds per run (5), CONNECTIONS (4).
# Needs wrk, curl, python3 and nginx (nginx-light).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-${BUILD_DIR:-build}}
host=$build_dir/bench/bench_server_host
rounds=${ROUNDS:-3}
duration=${DURATION:-5}
connections=${CONNECTIONS:-4}
[ -x "$host" ] || { echo "no $host: build the project first (cmake --build $build_dir)" >&2; exit 1; }
for tool in wrk curl python3 nginx; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    touch "$tmp/stop"
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# Three free loopback ports, chosen by the system.
read -r p_ours p_python p_nginx < <(python3 - <<'PY'
import socket
socks = [socket.socket() for _ in range(3)]
for s in socks:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))
PY
)

wait_for() {
    for _ in $(seq 100); do
        curl -fs -o /dev/null "$1" && return 0
        sleep 0.1
    done
    echo "no answer from $1" >&2
    exit 1
}

"$host" "$p_ours" "$tmp/stop" >"$tmp/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")
wait_for "http://127.0.0.1:$p_ours/owlevel.txt"

# The very level our server sends, as a file for the other two.
mkdir -p "$tmp/www" "$tmp/nginx/logs" "$tmp/nginx/tmp"
curl -fs "http://127.0.0.1:$p_ours/owlevel.txt" -o "$tmp/www/owlevel.txt"
size=$(wc -c <"$tmp/www/owlevel.txt")
[ "$size" -eq 551 ] || { echo "level is $size bytes, not 551" >&2; exit 1; }

python3 -m http.server "$p_python" --bind 127.0.0.1 --directory "$tmp/www" >/dev/null 2>&1 &
pids+=($!)

cat >"$tmp/nginx/nginx.conf" <<CONF
# One process that does all the serving (no master, so no user switch).
worker_processes 1;
master_process off;
daemon off;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/logs/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    keepalive_timeout 0;
    default_type text/plain;
    client_body_temp_path $tmp/nginx/tmp;
    proxy_temp_path $tmp/nginx/tmp;
    fastcgi_temp_path $tmp/nginx/tmp;
    uwsgi_temp_path $tmp/nginx/tmp;
    scgi_temp_path $tmp/nginx/tmp;
    server {
        listen 127.0.0.1:$p_nginx;
        root $tmp/www;
    }
}
CONF
nginx -e "$tmp/nginx/logs/error.log" -p "$tmp/nginx" -c "$tmp/nginx/nginx.conf" &
pids+=($!)
wait_for "http://127.0.0.1:$p_python/owlevel.txt"
wait_for "http://127.0.0.1:$p_nginx/owlevel.txt"

# Requests per second of one wrk run; errors (other than the closes we ask
# for) are reported on stderr.
measure() {
    local out
    out=$(wrk -t1 -c"$connections" -d"${duration}s" -H "Connection: close" "http://127.0.0.1:$1/owlevel.txt")
    if grep -qE "Socket errors|Non-2xx" <<<"$out"; then
        grep -E "Socket errors|Non-2xx" <<<"$out" | sed "s/^/  port $1: /" >&2
    fi
    awk '/^Requests\/sec:/ {printf "%.0f", $2}' <<<"$out"
}

declare -A results
printf "%-6s %12s %12s %12s   (requests/s, wrk -t1 -c%s -d%ss, Connection: close)\n" round ours python nginx "$connections" "$duration"
for round in $(seq "$rounds"); do
    ours=$(measure "$p_ours")
    python=$(measure "$p_python")
    nginx=$(measure "$p_nginx")
    results[ours]+="$ours "
    results[python]+="$python "
    results[nginx]+="$nginx "
    printf "%-6s %12s %12s %12s\n" "$round" "$ours" "$python" "$nginx"
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
m_ours=$(median "${results[ours]}")
m_python=$(median "${results[python]}")
m_nginx=$(median "${results[nginx]}")
printf "%-6s %12s %12s %12s\n" median "$m_ours" "$m_python" "$m_nginx"
awk -v o="$m_ours" -v p="$m_python" -v n="$m_nginx" 'BEGIN {
    printf "ours / python = %.1fx (goal >= 10x)\n", o / p
    printf "ours / nginx  = %.2fx (goal >= 0.7x)\n", o / n
}'

touch "$tmp/stop"
wait "$host_pid" || true
grep "GUI thread" "$tmp/host.out" || echo "the editor printed no GUI timer figures" >&2
