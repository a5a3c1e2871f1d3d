#!/usr/bin/env bash
# The desktop game opens, plays 20 frames (the splash) in a virtual display and saves a real
# 768 x 1024 picture of its last one; it replays a driver script and reports its pacing;
# without any display it says so in one line and fails at once.
# Usage: desktop_smoke.sh PATH/TO/wardlark
set -euo pipefail
wardlark=${1:?usage: desktop_smoke.sh PATH/TO/wardlark}
tmp=$(mktemp -d /tmp/wardlark-desktop-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "desktop_smoke: $*" >&2; exit 1; }

# --- in a virtual display, with the dummy sound driver for machines without a sound card
mkdir "$tmp/data"
if ! SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a "$wardlark" --frames 20 --shot "$tmp/out.png" \
    --data "$tmp/data" >"$tmp/run.log" 2>&1; then
  cat "$tmp/run.log" >&2
  fail "wardlark did not exit 0 in the virtual display"
fi
[ -s "$tmp/out.png" ] || fail "no screenshot was written"

# Size from the PNG header, and at least two different pixels in the decoded picture.
python3 - "$tmp/out.png" <<'PY' || fail "the screenshot is not a 768 x 1024 picture of a scene"
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("not a PNG")
pos, chunks = 8, {}
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
    pos += 12 + length
width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
print(f"screenshot {width} x {height}")
if (width, height) != (768, 1024):
    sys.exit("wrong size")
channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
if depth != 8 or interlace or not channels:
    sys.exit("unexpected PNG layout")
raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
stride, bpp = width * channels, channels
previous = bytearray(stride)
colours = set()
for y in range(height):
    kind = raw[y * (stride + 1)]
    row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i]
        c = previous[i - bpp] if i >= bpp else 0
        if kind == 1: row[i] = (row[i] + a) & 255
        elif kind == 2: row[i] = (row[i] + b) & 255
        elif kind == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    colours.update(bytes(row[i:i + bpp]) for i in range(0, stride, bpp))
    if len(colours) > 1:
        break
    previous = row
if len(colours) < 2:
    sys.exit("a single colour")
PY

# --- a driver script replayed in real time, with the pacing summary at exit
scripts=$(cd "$(dirname "$0")/../scripts" && pwd)
if ! SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a "$wardlark" --script "$scripts/boot.script" \
    --timing on >"$tmp/script.log" 2>&1; then
  cat "$tmp/script.log" >&2
  fail "wardlark --script did not replay boot.script"
fi
grep -q "^wardlark: screen MainScreen frames [0-9]* late [0-9]*" "$tmp/script.log" ||
  fail "no pacing line for the main menu"
grep -q "^wardlark: frames [0-9]* late [0-9]*" "$tmp/script.log" || fail "no pacing summary"

# --- with no display at all: one line, a failing exit, and no hang
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$wardlark" --data "$tmp/data" \
  >"$tmp/nodisplay.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "wardlark exited 0 without a display"
[ "$status" -ne 124 ] || fail "wardlark hung without a display"
lines=$(wc -l <"$tmp/nodisplay.log")
if [ "$lines" -ne 1 ]; then
  cat "$tmp/nodisplay.log" >&2
  fail "expected one line without a display, got $lines"
fi
echo "desktop_smoke: ok ($(cat "$tmp/nodisplay.log"))"
