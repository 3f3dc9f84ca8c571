#!/usr/bin/env bash
# Checks docs/CODE_MAP.md against the source tree: every source file of runtime/ and
# converter/ has exactly one line, under the heading of its folder, and every line
# names a file that exists; and the README links the map. So a file added, moved or
# removed without its line fails here, and the map stays the one a newcomer can trust.
# Usage: tests/code_map_check.sh; CODE_MAP names another map to check (the check's
# own test).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
map=${CODE_MAP:-$root/docs/CODE_MAP.md}
status=0
complain() {
    echo "$*" >&2
    status=1
}

# The files of the tree, one path per line, sorted.
tree=$(cd "$root" && find runtime converter -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# The map's lines as paths: a heading "## `FOLDER/`: ..." sets the folder of the
# lines "- `NAME`: ..." below it.
mapped=$(sed -n -e 's/^## `\([^`]*\)`.*/folder \1/p' -e 's/^- `\([^`]*\)`:.*/file \1/p' "$map" |
    while read -r kind name; do
        if [ "$kind" = folder ]; then
            folder=$name
        else
            echo "${folder:-}$name"
        fi
    done)

while read -r twice; do
    [ -n "$twice" ] && complain "code map: $twice has more than one line"
done <<< "$(sort <<< "$mapped" | uniq -d)"
while read -r missing; do
    [ -n "$missing" ] && complain "code map: $missing has no line in docs/CODE_MAP.md"
done <<< "$(comm -23 <(echo "$tree") <(sort -u <<< "$mapped"))"
while read -r stale; do
    [ -n "$stale" ] && complain "code map: $stale is in docs/CODE_MAP.md but not in the tree"
done <<< "$(comm -13 <(echo "$tree") <(sort -u <<< "$mapped"))"
grep -q '(docs/CODE_MAP.md)' "$root/README.md" || complain "code map: the README does not link it"
exit $status
