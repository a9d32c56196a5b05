#!/usr/bin/env bash
# The main job in one go: builds the command line into build/, makes a short
# drum-and-bass-line input with sox, renders it through the plug-in with both
# stages compressing (and the clipper oversampled), and writes the output and
# the needle meters of every block into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VARNEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target varnel

mkdir -p out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A kick and a snare-like noise hit, alternating every quarter second, under a plucked line:
# four seconds, 48 kHz, stereo, 24-bit. -R keeps sox's noise the same on every run.
sox -R -n -r 48000 -c 2 -b 24 "$work/kick.wav" synth 0.25 sine 160-45 fade q 0.001 0.25 0.22
sox -R -n -r 48000 -c 2 -b 24 "$work/snare.wav" synth 0.25 whitenoise fade q 0.001 0.25 0.2 gain -6
sox "$work/kick.wav" "$work/snare.wav" "$work/beat.wav" repeat 7
sox -R -n -r 48000 -c 2 -b 24 "$work/line.wav" synth 0.25 pluck A2 pluck E3 fade q 0.002 0.25 0.2 repeat 15 gain -3
sox -R -m "$work/beat.wav" "$work/line.wav" out/demo-in.wav gain -n -1

"$build/bin/varnel" render out/demo-in.wav out/demo-out.wav \
  --set "VCA Internal=1" --set "Threshold Int=-10" --set "Ratio Int=4" \
  --set "Attack Int=1" --set "Release Int=0.08" \
  --set "FET Int/Ext=1" --set "Opto Int/Ext=1" --set "Threshold Int/Ext=-16" \
  --set "Ratio Int/Ext=3" --set "Make-Up Int/Ext=3" \
  --set "Oversampling=1" \
  --meters out/demo-meters.csv

echo "demo: out/demo-in.wav rendered to out/demo-out.wav; per-block meters in out/demo-meters.csv"
