#!/usr/bin/env bash
# Remakes the shots of docs/shots: each level at its start, a moment in the middle and its end,
# from its play-through script (tests/scripts/levelN.script) played by the headless driver, and
# scaled to 40 % with a 256-colour palette so the repository stays small.
# The start shot is taken by a copy of the script with one more "shot" line after the scene's
# first wait; the scripts themselves are left as they are.
# Usage: docs/shots/make-shots.sh [BUILD_DIR]   (needs the build and python3 with PIL)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shot of each level's script that shows its middle.
middle=(- cut saw drill plate popup branch claw open plate heart-cut)

for n in 1 2 3 4 5 6 7 8 9 10; do
    awk -v shot="shot level$n-start.png" \
        '{ print } /expect scene Phase/ { opened = 1 } opened && !done && /^wait/ { print shot; done = 1 }' \
        "tests/scripts/level$n.script" > "$work/level$n.script"
    "$build/wardlark-script" --shots "$work" "$work/level$n.script" > /dev/null
    moments=(start "${middle[$n]}" end)
    [[ $n == 1 ]] && moments+=(injection iodine)  # the shots of level 1 listed before these
    for moment in "${moments[@]}"; do
        python3 - "$work/level$n-$moment.png" "docs/shots/level$n-$moment.png" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
shot = shot.resize((shot.width * 2 // 5, shot.height * 2 // 5), Image.LANCZOS)
shot.quantize(colors=256).save(sys.argv[2], optimize=True)
PY
    done
done
