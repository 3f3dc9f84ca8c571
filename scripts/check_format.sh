#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says, with the
# clang-format that Debian 12 ships (14): other versions format some constructs
# differently, so their verdict would not be the same. The generated glyph tables are
# left as their generator writes them.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(clang-format --version 2>/dev/null || true)
if ! [[ $version =~ version\ 14\. ]]; then
    echo "format check: clang-format 14 is needed, found: ${version:-none}" >&2
    exit 1
fi
mapfile -t sources < <(find converter runtime tests tools -name '*.cpp' -o -name '*.h' |
    grep -v '^runtime/charset/glyph_data\.cpp$' | sort)
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "format check: run clang-format -i on the files above" >&2
    exit 1
fi
echo "format check: ${#sources[@]} files formatted"
