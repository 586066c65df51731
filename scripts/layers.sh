#!/usr/bin/env bash
# Checks that the folders of src/ include one another only downwards (docs/ARCHITECTURE.md, "Floors"):
# a folder includes its own headers and those of the floors below it; the subsystems include one
# another only through the shared headers that the architecture page names; src/app, the top,
# includes anything. Prints each include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

subsystems="records exchange safety access tools"
declare -A below=(
    [platform]=""
    [data]="platform"
    [dataaware]="platform data"
    [report]="platform data"
    [desk]="platform data dataaware report"
    [records]="platform data dataaware report desk"
    [exchange]="platform data dataaware report desk"
    [safety]="platform data dataaware report desk"
    [access]="platform data dataaware report desk"
    [tools]="platform data dataaware report desk"
)

# The shared headers: every `folder/name.h` of the architecture page's paragraph that begins with
# "Shared headers of the subsystems".
shared=$(awk '/^Shared headers of the subsystems/ { named = 1 } named && /^$/ { exit } named' docs/ARCHITECTURE.md |
    grep -oE '`[a-z]+/[a-z0-9_]+\.h`' | tr -d '`' || true)
if [ -z "$shared" ]; then
    echo "docs/ARCHITECTURE.md names no shared headers of the subsystems" >&2
    exit 1
fi

contains() { # word list
    local word
    for word in $2; do
        [ "$word" = "$1" ] && return 0
    done
    return 1
}

failures=0
for dir in src/*/; do
    folder=$(basename "$dir")
    if [ "$folder" = app ]; then
        continue
    fi
    if [ -z "${below[$folder]+set}" ]; then
        echo "src/$folder: a folder on no floor; give it one in scripts/layers.sh and docs/ARCHITECTURE.md"
        failures=$((failures + 1))
        continue
    fi
    while IFS=: read -r file line text; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
        target=${header%%/*}
        if [ "$target" = "$header" ] || [ "$target" = "$folder" ] || contains "$target" "${below[$folder]}"; then
            continue
        fi
        if contains "$folder" "$subsystems" && contains "$target" "$subsystems" && contains "$header" "$shared"; then
            continue
        fi
        echo "$file:$line: src/$folder may not include $header"
        failures=$((failures + 1))
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
done

# The database engines' own headers belong to the engine layer alone (the benchmarks' plain
# baselines in bench/ aside).
while IFS=: read -r file line _; do
    echo "$file:$line: only src/data/engine may include the database engines' headers"
    failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sqlite3|libpq-fe)\.h>' src tests |
    grep -v '^src/data/engine/' || true)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) against the floors" >&2
    exit 1
fi
echo "includes follow the floors"
