#!/usr/bin/env bash
# A private print queue for tests: a cupsd of its own that listens only on a
# local socket in its folder, with one cups-pdf queue writing into <folder>/out.
# The system's cupsd (if any) is not touched.
#
#   tools/kv-print-queue.sh start QUEUE   prints the folder; CUPS_SERVER=<folder>/cups.sock reaches it
#   tools/kv-print-queue.sh stop FOLDER QUEUE
#
# Needs root (cups-pdf runs as a root backend), cups and printer-driver-cups-pdf.
# The daemon ends by itself after five minutes should nobody stop it.
set -euo pipefail

die() { echo "kv-print-queue: $*" >&2; exit 1; }

start() {
    local queue=$1
    [ "$(id -u)" -eq 0 ] || die "needs root"
    [ -x /usr/sbin/cupsd ] || die "cupsd is not installed"
    [ -x /usr/lib/cups/backend/cups-pdf ] || die "printer-driver-cups-pdf is not installed"
    local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    [ -f "$ppd" ] || die "$ppd is missing"

    local dir
    dir=$(mktemp -d /tmp/kv-print-queue.XXXXXX)
    # The filters run as lp and must reach the spool below this folder.
    chmod 0755 "$dir"
    mkdir -p "$dir/etc/ppd" "$dir/spool" "$dir/cache" "$dir/run" "$dir/tmp" "$dir/log" "$dir/out"
    chown root:lp "$dir/tmp" && chmod 1770 "$dir/tmp"
    chmod 0777 "$dir/out"
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/run
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root lpadmin
FileDevice No
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    # cups-pdf reads the settings of the device "cups-pdf:/QUEUE" from the system's folder only.
    cat >"/etc/cups/cups-pdf-$queue.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Label 1
Log $dir/log
CONF

    timeout 300 /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        >"$dir/log/cupsd.out" 2>&1 </dev/null &
    echo $! >"$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    local tries=0
    until [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
            cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            stop "$dir" "$queue"
            die "cupsd did not start"
        fi
        sleep 0.1
    done
    # pdftocairo keeps the text of the printed PDF readable; the other
    # renderers of the PostScript step lose the characters' meaning.
    timeout 30 lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" -o pdftops-renderer-default=pdftocairo >&2 ||
        { stop "$dir" "$queue"; die "lpadmin failed"; }
    echo "$dir"
}

stop() {
    local dir=$1 queue=$2
    case "$dir" in /tmp/kv-print-queue.*) ;; *) die "not a queue folder: $dir" ;; esac
    if [ -f "$dir/cupsd.pid" ]; then
        local pid
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "/etc/cups/cups-pdf-$queue.conf"
    rm -rf "$dir"
}

case "${1:-}" in
    start) [ $# -eq 2 ] || die "usage: $0 start QUEUE"; start "$2" ;;
    stop) [ $# -eq 3 ] || die "usage: $0 stop FOLDER QUEUE"; stop "$2" "$3" ;;
    *) die "usage: $0 start QUEUE | stop FOLDER QUEUE" ;;
esac
