#!/usr/bin/env bash
# Without a usable display the program ends with status 1 and says so in one line,
# naming the display and --batch, the way to convert without one: with DISPLAY
# naming no server, and with DISPLAY unset.
source "$(dirname "$0")/lib.sh"
bogus=":$((RANDOM % 1000 + 5000))" # no server there
launch named env DISPLAY="$bogus" "$QUILLFORM"
launch unset env -u DISPLAY "$QUILLFORM" model.obj
[ "$(wait_status named)" = 1 ] || fail "DISPLAY $bogus: exit status $(cat "$work/named.status")"
[ "$(cat "$work/named.log")" = "quillform: cannot open the display '$bogus' for the window; quillform --batch converts without a display" ] ||
    fail "DISPLAY $bogus: $(cat "$work/named.log")"
[ "$(wait_status unset)" = 1 ] || fail "no DISPLAY: exit status $(cat "$work/unset.status")"
[ "$(cat "$work/unset.log")" = "quillform: no display for the window: DISPLAY is not set; quillform --batch converts without a display" ] ||
    fail "no DISPLAY: $(cat "$work/unset.log")"
[ ! -s "$work/named.out" ] && [ ! -s "$work/unset.out" ] || fail "standard output: $(cat "$work"/*.out)"
echo "no display test passed"
