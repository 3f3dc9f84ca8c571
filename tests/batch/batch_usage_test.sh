#!/usr/bin/env bash
# The command line as a script meets it: help and version on standard output with
# status 0; a missing name, a name too many, an unknown option, a bad factor or a
# name that cannot be typed gives one line on standard error that says what is wrong
# and points to --help, and status 2, before anything runs (no window is tried:
# DISPLAY is unset, and nothing is written anywhere).
source "$(dirname "$0")/lib.sh"
unset DISPLAY

long_name=$(printf 'n%.0s' $(seq 256))
# status | text expected on the named stream | arguments (tab-separated)
cases=(
    "0|stdout|Usage: quillform|--help"
    "0|stdout|Usage: quillform|-h"
    "0|stdout|Usage: quillform|--batch	--help	a	b"
    "2|stderr|missing names|--batch"
    "2|stderr|missing names|--batch	a.obj	b.jpg"
    "2|stderr|too many names|--batch	a.obj	b.jpg	c.wrl	d"
    "2|stderr|missing names|--batch	a.obj"
    "2|stderr|too many names|a.obj	b.jpg	c.wrl	d"
    "2|stderr|unknown option --bogus|--bogus"
    "2|stderr|unknown option --bogus|--batch	--bogus	a.obj	b.jpg	c.wrl"
    "2|stderr|--keep-going is for --batch runs|--keep-going	a.obj	b.jpg	c.wrl"
    "2|stderr|holds a control character|--batch	a$(printf '\001')b.obj	b.jpg	c.wrl"
    "2|stderr|holds a character that code page 437, the program's character set, lacks|--batch	€.obj	b.jpg	c.wrl"
    "2|stderr|is not UTF-8 text|--batch	$(printf '\377').obj	b.jpg	c.wrl"
    "2|stderr|longer than 255 characters|--batch	a.obj	$long_name	c.wrl"
    "2|stderr|--scale needs a factor|--batch	a.obj	b.jpg	c.wrl	--scale"
    "2|stderr|--scale takes a factor above 0 that single precision holds, such as 0.393700787, not '-2'|--batch	--scale	-2	a.obj	b.jpg	c.wrl"
    "2|stderr|not '2,54'|--batch	--scale=2,54	a.obj	b.jpg	c.wrl"
    "2|stderr|not '1e39'|--batch	--scale	1e39	a.obj	b.jpg	c.wrl"
    "2|stderr|--quiet is for --batch runs|-q	a.obj"
    "2|stderr|unknown option -a.obj (a name that begins with - goes after --)|--batch	-a.obj	b.jpg	c.wrl"
    "0|stdout|--scale FACTOR|--z-up	--help"
)
for row in "${cases[@]}"; do
    IFS='|' read -r status stream text arguments <<< "$row"
    IFS=$'\t' read -r -a argv <<< "$arguments"
    set +e
    "$QUILLFORM" "${argv[@]}" > out.txt 2> err.txt
    got=$?
    set -e
    label="quillform ${argv[*]}"
    [ "$got" = "$status" ] || fail "$label: status $got, not $status"
    if [ "$stream" = stdout ]; then
        grep -qF -- "$text" out.txt || fail "$label: no '$text' on standard output"
        [ ! -s err.txt ] || fail "$label: standard error: $(cat err.txt)"
    else
        grep -qF -- "$text" err.txt || fail "$label: no '$text' on standard error"
        [ "$(wc -l < err.txt)" = 1 ] || fail "$label: not one line: $(cat err.txt)"
        LC_ALL=C grep -qa '^quillform: .* (quillform --help shows the usage)$' err.txt ||
            fail "$label: $(cat err.txt)"
        [ ! -s out.txt ] || fail "$label: standard output: $(cat out.txt)"
    fi
    rm out.txt err.txt
    [ -z "$(ls -A)" ] || fail "$label: wrote $(ls -A)"
done

set +e
version=$("$QUILLFORM" --version)
status=$?
set -e
[ "$status" = 0 ] || fail "--version: status $status"
[[ "$version" =~ ^quillform\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
no_work_left
echo "batch usage test passed"
