#!/usr/bin/env bash
# Checks that the sources compile with Clang as well as with GCC: runs `clang++ -fsyntax-only` over
# every translation unit of build/compile_commands.json with the flags the GCC build used. Run it after
# the build (scripts/build.sh), since moc's generated sources are translation units too.
# Fails when Clang reports an error or a warning.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/compile_commands.json ]; then
    echo "build/compile_commands.json is missing: build first" >&2
    exit 1
fi
if ! command -v clang++ >/dev/null; then
    echo "clang++ is missing: scripts/deps.sh --tests installs it" >&2
    exit 1
fi

echo "==> checking every translation unit with clang++"
python3 - "$(nproc)" <<'EOF'
import json
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Options of GCC that Clang rejects or warns about; none is set today, but an LTO build (CMake adds
# -fno-fat-lto-objects for GCC) or a local warning switch would stop the pass. Every other flag goes
# through unchanged.
GCC_ONLY = ("-fno-fat-lto-objects", "-fconcepts-diagnostics-depth", "-Wno-maybe-uninitialized")


def clang_arguments(command):
    """The GCC command line turned into Clang's syntax pass: no object file is written."""
    args = shlex.split(command)
    kept = []
    skip_next = False
    for arg in args[1:]:
        if skip_next:
            skip_next = False
        elif arg == "-o":
            skip_next = True
        elif arg != "-c" and not arg.startswith(GCC_ONLY):
            kept.append(arg)
    return ["clang++", "-fsyntax-only"] + kept


def check(entry):
    result = subprocess.run(clang_arguments(entry["command"]), cwd=entry["directory"],
                            capture_output=True, text=True)
    return entry["file"], result.returncode == 0 and not result.stderr.strip(), result.stderr


with open("build/compile_commands.json") as f:
    units = json.load(f)
failed = 0
with ThreadPoolExecutor(max_workers=int(sys.argv[1])) as pool:
    for file, clean, output in pool.map(check, units):
        if not clean:
            failed += 1
            print(f"--- {file}\n{output}", file=sys.stderr)
if failed:
    print(f"clang++ reported {failed} of {len(units)} translation units", file=sys.stderr)
    sys.exit(1)
print(f"==> clang++ found nothing in {len(units)} translation units")
EOF
