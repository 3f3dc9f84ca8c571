#!/usr/bin/env bash
# Keys typed into the window reach the program thread through the key queue: plain,
# extended and Ctrl/Alt keys, keys FreeGLUT does not report (Shift+Tab, keypad
# Delete) in their place among the others, a Latin-1 character as code page 437;
# Pause holds the program until the next key, which is not queued; Ctrl+Break ends
# the process with status 0.
source "$(dirname "$0")/lib.sh"
start_x

# "é" gets a key of its own before the program starts: typed through a keycode that
# xdotool remaps for the moment, it could reach the program after the mapping was
# put back and read as no character at all.
# (awk reads to the end: quitting early would make xmodmap fail on a closed pipe.)
spare=$(xmodmap -pke | awk '$4 == "" && !found {print $2; found = 1}')
xmodmap -e "keycode $spare = eacute Eacute"

launch probe "$PROBE" keys
main=$(find_window Untitled)

keys() { grep '^key' "$work/probe.log" | tr '\n' '|'; }
expect_keys() { # text of the key lines, each followed by |
    for _ in $(seq 50); do
        [ "$(keys)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "keys arrived as '$(keys)', expected '$1'"
}

press_in "$main" a b c Return Up Delete KP_Delete ctrl+a alt+a shift+F1 alt+1 eacute
expect_keys "key 97|key 98|key 99|key 13|key 0 72|key 0 83|key 0 83|key 1|key 0 30|key 0 84|key 0 120|key 130|"

# Without delays the keys arrive together; the recovered ones keep their place.
xdotool key --delay 0 x shift+Tab y shift+Tab z shift+Tab x shift+Tab y
typed="key 97|key 98|key 99|key 13|key 0 72|key 0 83|key 0 83|key 1|key 0 30|key 0 84|key 0 120|key 130|"
typed+="key 120|key 0 15|key 121|key 0 15|key 122|key 0 15|key 120|key 0 15|key 121|"
expect_keys "$typed"

xdotool key Pause
wait_log probe check
sleep 0.5
grep -q resumed "$work/probe.log" && fail "the program went on while paused"
xdotool key q
wait_log probe resumed
xdotool key w
expect_keys "${typed}key 119|"

xdotool key ctrl+Pause
[ "$(wait_status probe)" = 0 ] || fail "Ctrl+Break: exit status $(cat "$work/probe.status")"
echo "keys test passed"
