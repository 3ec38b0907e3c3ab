#!/usr/bin/env bash
# Puts the GPX 1.1 schema, which the tests validate every written GPX file against, into the
# test cache (~/.cache/marvenna-test/gpx11.xsd, or $MARVENNA_TEST_CACHE). Debian ships it
# inside a package of its own; it is downloaded (not installed) and unpacked there. Never
# committed. Where it cannot be had (no network, no apt), the schema tests skip.
set -uo pipefail
cache=${MARVENNA_TEST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/marvenna-test}
[ -s "$cache/gpx11.xsd" ] && exit 0
mkdir -p "$cache" || exit 0
work=$(mktemp -d) || exit 0
trap 'rm -rf "$work"' EXIT
if (cd "$work" && apt-get download zoph >/dev/null 2>&1) &&
   dpkg-deb -x "$work"/zoph_*.deb "$work/x" 2>/dev/null &&
   [ -s "$work/x/usr/share/zoph/www/php/xml/gpx11.xsd" ]; then
  cp "$work/x/usr/share/zoph/www/php/xml/gpx11.xsd" "$cache/gpx11.xsd.new" &&
    mv "$cache/gpx11.xsd.new" "$cache/gpx11.xsd"
  echo "GPX schema in $cache/gpx11.xsd"
else
  echo "GPX schema not available; the schema tests will skip" >&2
fi
exit 0
