#!/usr/bin/env bash
# Checks tests/tools.txt, the table of external commands, two ways:
# - every command in it resolves on this machine, and the package named beside it
#   is installed, ships it (the command's file, or a link on the way to it) and is
#   named in scripts/install_deps.sh, so that a fresh machine gets it (a benchmark's
#   command whose package is not installed is only looked for in the install script);
# - every command that a script runs is in the table, or is a shell builtin or a
#   function of the scripts, so that a fresh machine set up by
#   scripts/install_deps.sh has it.
# Usage: tests/tools_check.sh [script...] (default: every script of the project);
# TOOLS_TABLE names another table to check instead (the check's own tests).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
table=${TOOLS_TABLE:-$root/tests/tools.txt}
status=0
complain() {
    echo "$*" >&2
    status=1
}

# What `package` installs, read once per package.
declare -A files_of
package_files() { # package
    [ -n "${files_of[$1]+set}" ] || files_of[$1]=$(dpkg-query -L "$1" 2>/dev/null)
    printf '%s\n' "${files_of[$1]}"
}

# Whether `package` ships `command` in a system directory: the file itself or a
# link on the way to it (alternatives, the merged /usr), followed one step at a time.
ships() { # package, command
    local directory path hops target files
    files=$(package_files "$1")
    for directory in /usr/bin /bin /usr/sbin /sbin; do
        path="$directory/$2"
        for hops in 1 2 3 4 5 6; do
            [ -e "$path" ] || [ -L "$path" ] || break
            grep -qxF "$path" <<< "$files" && return 0
            [ -L "$path" ] || break
            target=$(readlink "$path")
            [[ "$target" == /* ]] || target="$(dirname "$path")/$target"
            path=$target
        done
    done
    return 1
}

# The package names that the install script's lists hold.
installed_by_script=" $(sed -nE '/^ *packages\+?=\(/,/\)/p' "$root/scripts/install_deps.sh" |
    tr -d '()' | sed -E 's/packages\+?=//' | tr -s ' \n' ' ') "

declare -A listed
while read -r command package need; do
    [[ -z "$command" || "$command" == \#* ]] && continue
    [[ "$need" == run || "$need" == package || "$need" == test || "$need" == bench ]] ||
        complain "${table##*/}: $command: need '$need'"
    listed[$command]=$package
    # The benchmarks' tools are installed only by "install_deps.sh bench": where they
    # are not, only their place in the install script is checked.
    if [ "$need" = bench ] && ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
        grep -q 'install ok installed'; then
        [[ "$installed_by_script" == *" $package "* ]] ||
            complain "${table##*/}: package $package (for $command) is not in scripts/install_deps.sh"
        continue
    fi
    command -v "$command" > /dev/null || complain "${table##*/}: $command does not resolve"
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        complain "${table##*/}: package $package (for $command) is not installed"
    ships "$package" "$command" || complain "${table##*/}: $command is not shipped by $package"
    [[ "$installed_by_script" == *" $package "* ]] ||
        complain "${table##*/}: package $package (for $command) is not in scripts/install_deps.sh"
done < "$table"

scripts=("$@")
if [ ${#scripts[@]} -eq 0 ]; then
    mapfile -t scripts < <(find "$root/tests" "$root/tools" "$root/scripts" -name '*.sh' | sort)
    scripts+=("$root/test.sh" "$root/run.sh")
fi

# The words in command position of a script, one per line: comments, here-documents,
# array values, quoted text (but not the $(...) inside double quotes, and a quoted
# word still counts as a word), ${...} and arithmetic are dropped; each piece between
# | ; & ( ) gives its first word after keywords, assignments and the wrappers that
# run another command.
command_words() { # script
    awk '
    BEGIN { top = 0; state[0] = "code" }
    heredoc != "" { if ($0 == heredoc) heredoc = ""; next }
    array { if (index($0, ")")) array = 0; next }
    {
        line = $0
        if (state[top] == "code" && match(line, /<<-?[\047"]?[A-Za-z_]+/)) {
            heredoc = substr(line, RSTART, RLENGTH)
            gsub(/[<\047"-]/, "", heredoc)
        }
        if (state[top] == "code" && line ~ /^[ \t]*[A-Za-z_][A-Za-z0-9_]*\+?=\([^)]*$/) array = 1
        gsub(/[A-Za-z_][A-Za-z0-9_]*\+?=\([^)]*\)?/, " ", line)
        gsub(/\$?\(\([^)]*\)\)/, " ", line)
        gsub(/\$\{[^}]*\}/, " ", line)
        print code_of(line)
    }
    # The code of a line. The quoting state carries over to the next line, since a
    # quoted text may span lines; a line continued with a backslash stays one piece.
    function code_of(line,    out, i, c, previous) {
        out = ""; previous = " "
        for (i = 1; i <= length(line); ++i) {
            c = substr(line, i, 1)
            if (state[top] == "single") { if (c == "\047") --top; continue }
            if (state[top] == "double") {
                if (c == "\\") { ++i; continue }
                if (c == "\"") { --top; out = out " "; continue }
                if (c == "$" && substr(line, i + 1, 1) == "(") { state[++top] = "inner"; ++i; out = out "("; continue }
                continue
            }
            if (c == "\\") { if (i == length(line)) return out; ++i; previous = "x"; continue }
            if (c == "#" && previous ~ /[ \t;(|&]/) break
            if (c == "\047") { state[++top] = "single"; out = out " $q"; continue }
            if (c == "\"") { state[++top] = "double"; out = out " $q"; continue }
            if (c == "(") state[++top] = "parenthesis"
            if (c == ")" && top > 0) --top
            out = out c
            previous = c
        }
        return out
    }' "$1" | tr '|;&()`' '\n\n\n\n\n\n' | awk '
    {
        i = 1
        while (i <= NF) {
            w = $i
            if (w ~ /^(if|then|do|else|elif|while|until|!|\{|\}|time|exec|command|nice|setsid|env|sudo)$/ ||
                w ~ /^[A-Za-z_][A-Za-z0-9_]*\+?=/) {
                if (w ~ /^(setsid|env|nice|sudo)$/) print w
                ++i
                continue
            }
            if (w == "timeout") {
                print w
                for (++i; i <= NF && ($i ~ /^-/ || $i ~ /^[0-9.]+[smhd]?$/); ++i) {}
                continue
            }
            break
        }
        if (i > NF) next
        w = $i
        if (w ~ /^(for|case|in|select|function|esac|done|fi|\}|\]\]?)$/) next
        if (w ~ /^[A-Za-z_][A-Za-z0-9_.+-]*$/) print w
    }'
}

declare -A functions
while read -r name; do functions[$name]=1; done < <(
    sed -nE 's/^[[:space:]]*([A-Za-z_][A-Za-z0-9_]*)\(\).*/\1/p' "${scripts[@]}" | sort -u)

for script in "${scripts[@]}"; do
    while read -r word; do
        [ -n "${listed[$word]:-}" ] && continue
        [ -n "${functions[$word]:-}" ] && continue
        [ "$(type -t "$word" 2>/dev/null)" = builtin ] && continue
        [ "$(type -t "$word" 2>/dev/null)" = keyword ] && continue
        complain "${script#"$root"/}: runs '$word', which is not in tests/tools.txt"
    done < <(command_words "$script" | sort -u)
done

[ $status -eq 0 ] && echo "tools table: ${#listed[@]} commands, ${#scripts[@]} scripts checked"
exit $status
