#!/usr/bin/env bash
# The Debian package as a school gets it: builds it with cpack from build/,
# installs it with dpkg and uses the installed program as a normal user (a
# user made for the run, with its own home): sets a program password in the
# options window, starts again and is asked for it (a wrong one is refused,
# the right one opens the main window); the password file and Statistik.txt
# lie beside the user's settings; an administrator's password file in /etc is
# read first; nothing is written below /usr, not even by a run as root. Then
# the package is removed and lintian must find no error.
# The windows are driven with xdotool under xvfb-run and openbox. Every step
# has a time limit; the user, the package and the /etc file are removed again
# on every way out. Needs root for dpkg; skips with a message otherwise, and
# where the package is already installed on this machine (it is not ours).
set -euo pipefail
cd "$(dirname "$0")/.."

package=laufbahnempfehlung
program=/usr/bin/$package
product="KVS Deredozidivozidivevirev GS NI"
mainTitle="Vuvevererovadiruvurevadir"
passwordTitle="Bitte Kennwort eingeben"
optionsTitle="Programmeinstellungen"
systemFolder=/etc/$package
systemFile=$systemFolder/$package.kvl

if [ "$(id -u)" -ne 0 ]; then
    echo "package test skipped: dpkg -i needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    echo "package test skipped: $package is installed on this machine already"
    exit 0
fi
if [ -e "$systemFolder" ]; then
    echo "package test skipped: $systemFolder exists on this machine already"
    exit 0
fi

started=$SECONDS
(cd build && timeout 300 cpack -G DEB >/dev/null)
version=$(sed -n 's/^#define KV_PRODUCT_VERSION "\(.*\)"/\1/p' build/src/core/generated/core/KVVersion.h)
deb="build/${package}_${version}_$(dpkg --print-architecture).deb"

work=$(mktemp -d /tmp/kv-package-XXXXXX)
chmod 755 "$work"
user=kvpkg$$
sessionGroups=()
cleanup() {
    local status=$?
    for group in "${sessionGroups[@]}"; do
        kill -TERM -- "-$group" 2>/dev/null || true
    done
    if id "$user" >/dev/null 2>&1; then
        timeout 30 userdel -r "$user" >/dev/null 2>&1 || true
    fi
    timeout 120 dpkg -r "$package" >/dev/null 2>&1 || true
    rm -f "$systemFile"
    rmdir "$systemFolder" 2>/dev/null || true
    rm -rf "$work"
    [ $status -eq 0 ] || echo "package test FAILED after $((SECONDS - started)) s"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# One session of the program in its own X server with a window manager (for
# the focus); the driver runs there as the given user, with the given home.
# Its process group is ended by the cleanup should it outlive its time.
inSession() {
    local runAs=$1 home=$2 driver=$3
    shift 3
    local environment=(
        HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
        PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8
    )
    local script
    script="$(declare -f startWindowManager waitFor waitGone keysTo typeInto startProgram mainWindowShown \
        quitProgram openSampleSchool setProgramPassword "$driver"); startWindowManager && $driver \"\$@\""
    install -d -o "$runAs" -m 700 "$home" "$home/tmp" "$home/run"
    setsid timeout 150 runuser -u "$runAs" -- env -i "${environment[@]}" \
        xvfb-run -a -s "-screen 0 1280x900x24" bash -c "$script" "$driver" "$@" &
    local session=$!
    sessionGroups+=("$session")
    if ! wait "$session"; then
        echo "the program said:" && cat "$home/program.log" 2>/dev/null
        return 1
    fi
}

# Session helpers (run inside the X session).
startWindowManager() { # openbox, ready when it says which window is active
    openbox >/dev/null 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && return 0
        sleep 0.2
    done
    echo "openbox did not start" >&2
    return 1
}
waitFor() { # title pattern [not this window id] → prints the window's id
    local title=$1 not=${2:-none} deadline=$((SECONDS + 60)) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | grep -vx "$not" | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.3
    done
    echo "no window \"$title\"; open: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')" >&2
    return 1
}
waitGone() { # window id
    local deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $deadline ]; do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.3
    done
    echo "window $1 stays open" >&2
    return 1
}
keysTo() { # title pattern, keys...: sent to that window once it is shown
    local window
    window=$(waitFor "$1") || return 1
    shift
    xdotool windowactivate --sync "$window"
    xdotool key --delay 50 "$@"
}
typeInto() { # window id, text: typed into the focused field, then Return
    xdotool windowactivate --sync "$1"
    xdotool type --delay 20 "$2"
    xdotool key Return
}
startProgram() {
    /usr/bin/laufbahnempfehlung >"$HOME/program.log" 2>&1 &
    echo $! >"$HOME/program.pid"
}
mainWindowShown() {
    xdotool search --onlyvisible --name "^Vuvevererovadiruvurevadir" >/dev/null 2>&1
}
# Ends the program through "Datei>Beenden" (Strg+Q) and waits for its end. At
# the end it offers a backup: with "backup" it is made ("Sichern", the file
# proposed, the report), else "ohne Sicherung weiter".
quitProgram() { # [backup]
    local pid
    pid=$(cat "$HOME/program.pid")
    keysTo "Vuvevererovadiruvurevadir" ctrl+q || return 1
    if [ "${1:-}" = backup ]; then
        keysTo ".*GS NI - Datensicherung" Return || return 1
        keysTo "KVS Sicherungsdatei speichern unter" Return || return 1
        keysTo "KVS Deredozidivozidivevirev GS NI$" Return || return 1
    else
        keysTo ".*GS NI - Datensicherung" Tab Return || return 1
    fi
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.3
    done
    echo "the program does not end; open: $(xdotool search --onlyvisible --name . getwindowname %@ | paste -sd '|')" >&2
    return 1
}
# "Datei>Schule auswählen...": the sample school, and its notice.
openSampleSchool() {
    keysTo "Vuvevererovadiruvurevadir" alt+d Return || return 1
    keysTo "Schuldatenbank ausw" Return || return 1
    keysTo "KVS Deredozidivozidivevirev GS NI$" Return || return 1
    waitFor "Vuvevererovadiruvurevadir - \\[Musterschule\\]" >/dev/null
}
# "Extras>Einstellungen...", page "Datenschutz": "Programmkennwort" and its
# repetition, "OK". The school is opened again afterwards (with its notice).
setProgramPassword() { # password
    local options
    keysTo "Vuvevererovadiruvurevadir" alt+e Up Return || return 1
    options=$(waitFor "Programmeinstellungen") || return 1
    keysTo "Programmeinstellungen" ctrl+Tab ctrl+Tab alt+p
    xdotool type --delay 20 "$1"
    xdotool key Tab
    xdotool type --delay 20 "$1"
    xdotool key Return
    waitGone "$options" || return 1
    keysTo "KVS Deredozidivozidivevirev GS NI$" Return
}

# Drivers (run inside the X session).
setPasswordSession() { # password
    startProgram
    openSampleSchool || return 1
    setProgramPassword "$1" || return 1
    quitProgram backup
}
askedForPasswordSession() { # wrong password, right password
    startProgram
    local first second
    first=$(waitFor "Bitte Kennwort eingeben") || return 1
    if mainWindowShown; then
        echo "the main window opened before the password was given" >&2
        return 1
    fi
    typeInto "$first" "$1"
    waitGone "$first" || return 1
    second=$(waitFor "Bitte Kennwort eingeben" "$first") || { echo "the wrong password was taken" >&2; return 1; }
    if mainWindowShown; then
        echo "the wrong password opened the main window" >&2
        return 1
    fi
    typeInto "$second" "$2"
    waitFor "Vuvevererovadiruvurevadir" >/dev/null || { echo "the right password did not open the program" >&2; return 1; }
    keysTo "KVS Deredozidivozidivevirev GS NI$" Return || return 1 # the school's notice
    quitProgram
}

# Paths below /usr that a run may have written: the program's folder, the one
# above it, the package's data and anything owned by the test user.
writtenBelowUsr() {
    find /usr/bin /usr/share/$package -xdev -newer "$work/marker" 2>/dev/null
    find /usr -xdev -maxdepth 1 -newer "$work/marker" 2>/dev/null
    if id "$user" >/dev/null 2>&1; then
        find /usr -xdev -user "$user" 2>/dev/null
    fi
}

echo "== install $deb"
timeout 120 dpkg -i "$deb" >/dev/null
[ "$(command -v $package)" = "$program" ] || fail "$program is not the program on the path"
installed=$(HOME="$work" timeout 30 "$program" --version)
echo "$installed"
grep -q "$version" <<<"$installed" || fail "--version does not name $version"
sleep 1 # the marker is newer than every file of the installation
touch "$work/marker"

echo "== a user sets a program password in the options window"
timeout 30 useradd -m -d "$work/user" -s /bin/bash "$user"
userHome=$work/user
userPassword=Kv7geheim
inSession "$user" "$userHome" setPasswordSession "$userPassword" || fail "setting the password in the options window"
ownFolder="$userHome/.config/Kavel Software/$product"
settings="$userHome/.config/Kavel Software/$product.conf"
for file in "$settings" "$ownFolder/$package.kvl" "$ownFolder/Statistik.txt"; do
    [ -f "$file" ] || fail "missing: $file"
    echo "   $file"
done
grep -q '^PWProg=\$argon2id\$' "$ownFolder/$package.kvl" || fail "no password hash in $ownFolder/$package.kvl"
dataFolder="$userHome/.local/share/Kavel Software/$product"
compgen -G "$dataFolder/Backup/DAZ_Musterschule_*.zip" >/dev/null || fail "no backup in $dataFolder/Backup"
echo "   $dataFolder/Backup/$(basename "$(compgen -G "$dataFolder/Backup/DAZ_Musterschule_*.zip" | head -1)")"
if grep -q "$userPassword" "$ownFolder/$package.kvl"; then
    fail "the password stands in clear text in $ownFolder/$package.kvl"
fi

echo "== the next start asks for it"
inSession "$user" "$userHome" askedForPasswordSession wrong1 "$userPassword" || fail "the start with a password"

echo "== an administrator's password file in $systemFolder is read first"
# The administrator sets the password as root in its own home, and puts the file in place.
adminHome=$work/admin
mkdir -p "$adminHome"
adminPassword=Sys4dmin
inSession root "$adminHome" setPasswordSession "$adminPassword" || fail "setting the password as root"
mkdir -p "$systemFolder"
install -m 644 "$adminHome/.config/Kavel Software/$product/$package.kvl" "$systemFile"
inSession "$user" "$userHome" askedForPasswordSession "$userPassword" "$adminPassword" \
    || fail "the start with the password of $systemFile"

echo "== nothing written below /usr"
written=$(writtenBelowUsr | sort -u)
[ -z "$written" ] || fail "written below /usr: $written"

echo "== remove"
timeout 30 userdel -r "$user" >/dev/null 2>&1 || true
timeout 120 dpkg -r "$package" >/dev/null
[ ! -e "$program" ] || fail "$program is still there"
if [ -e /usr/share/$package ]; then
    fail "left behind after removal: $(find /usr/share/$package)"
fi

echo "== lintian"
timeout 120 lintian --fail-on error "$deb"
echo "package test passed in $((SECONDS - started)) s"
