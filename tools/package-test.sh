#!/usr/bin/env bash
# The Debian package, end to end: builds it with cpack from build/, installs it
# with dpkg, runs the installed program (--version, then a few seconds under
# xvfb-run), removes it again and runs lintian, which must find no error.
# Needs root for dpkg; skips with a message otherwise, and where the package is
# already installed on this machine (it is not ours to remove).
set -euo pipefail
cd "$(dirname "$0")/.."

package=laufbahnempfehlung
if [ "$(id -u)" -ne 0 ]; then
    echo "package test skipped: dpkg -i needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    echo "package test skipped: $package is installed on this machine already"
    exit 0
fi

(cd build && cpack -G DEB >/dev/null)
version=$(sed -n 's/^#define KV_PRODUCT_VERSION "\(.*\)"/\1/p' build/src/core/generated/core/KVVersion.h)
deb="build/${package}_${version}_$(dpkg --print-architecture).deb"

home=$(mktemp -d)
binBefore=$(mktemp)
ls /usr/bin >"$binBefore"
cleanup() {
    dpkg -r "$package" >/dev/null 2>&1 || true
    rm -rf "$home" "$binBefore"
}
trap cleanup EXIT

echo "== install $deb"
dpkg -i "$deb" >/dev/null
[ "$(command -v laufbahnempfehlung)" = /usr/bin/laufbahnempfehlung ]
installed=$(HOME="$home" /usr/bin/laufbahnempfehlung --version)
echo "$installed"
grep -q "$version" <<<"$installed"

echo "== start under xvfb-run"
# The window must still be there after a few seconds.
# Its own temporary folder keeps it apart from a running development build (single-instance socket).
HOME="$home" TMPDIR="$home" timeout 60 xvfb-run -a bash -c \
    '/usr/bin/laufbahnempfehlung & pid=$!; sleep 4; kill -0 $pid; kill $pid; wait $pid || true'

echo "== remove"
dpkg -r "$package" >/dev/null
[ ! -e /usr/bin/laufbahnempfehlung ]
if [ -e /usr/share/laufbahnempfehlung ]; then
    echo "left behind after removal:"; find /usr/share/laufbahnempfehlung
    exit 1
fi

# A run as root may write into the program folder; such files outlive the package.
written=$(ls /usr/bin | comm -13 "$binBefore" -)
if [ -n "$written" ]; then
    echo "warning: the program wrote into /usr/bin (removed now): $written"
    for file in $written; do rm -f "/usr/bin/$file"; done
fi

echo "== lintian"
lintian --fail-on error "$deb"
echo "package test passed"
