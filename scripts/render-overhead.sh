#!/usr/bin/env bash
# Measures the share of a `varnel render` spent outside the plug-in's audio
# callback: a 60 s stereo file rendered with one stage (Int VCA), profiled
# with perf. Prints per run, and as the median of the runs, the share by call
# graph (every sample with neither VARNEL::ProcessBlock nor the audio block it
# runs on its stack) and by symbol (everything but ProcessBlock, the signal
# blocks it runs and the math library).
#   scripts/render-overhead.sh [BUILD_DIR] [float|pcm24] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
encoding=${2:-float}
runs=${3:-5}
command -v perf >/dev/null || { echo "render-overhead: needs perf (linux-perf)" >&2; exit 1; }
[ -x "$build/bin/varnel" ] || { echo "render-overhead: no $build/bin/varnel; build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $encoding in
  float) sox_encoding=(-e floating-point -b 32) ;;
  pcm24) sox_encoding=(-e signed-integer -b 24) ;;
  *) echo "render-overhead: float or pcm24" >&2; exit 2 ;;
esac
sox -R -n -r 48000 -c 2 "${sox_encoding[@]}" -t wavpcm "$work/in.wav" synth 60 whitenoise gain -6

render=("$build/bin/varnel" render "$work/in.wav" "$work/out.wav" --quiet --set "VCA Internal=1" --set "Threshold Int=-10")
# The median of the lines of stdin, printed with the format $1.
median() { sort -g | awk -v format="$1" '{ v[NR] = $1 } END { printf format, NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
graphs=() symbols=() seconds=()
for run in $(seq "$runs"); do
  # A new output each time: replacing an old one adds the removal of its file to the render.
  rm -f "$work/out.wav"
  # The audio block's frames hold its 64-frame chunks (over 20 KiB of stack below ProcessBlock):
  # a smaller stack copy leaves most samples unwound only in part, and so outside.
  perf record -q -o "$work/perf.data" -F 4000 --call-graph dwarf,65528 -- "${render[@]}" 2>/dev/null
  # One record per sample, its frames one a line; ProcessBlock calls the audio block, which
  # an optimised build may enter by a tail call, so either frame marks a sample as inside.
  read -r by_graph cut < <(perf script -i "$work/perf.data" -F ip,sym 2>/dev/null | awk '
    BEGIN { RS = "" }
    { samples++
      if ($0 ~ /VARNEL::ProcessBlock|block_detail::AudioBlock<[^\n]*>::run/) inside++
      if ($NF == "[unknown]") cut++ }
    END { printf "%.1f %.1f\n", samples ? 100 * (samples - inside) / samples : 100, samples ? 100 * cut / samples : 0 }')
  if awk -v cut="$cut" 'BEGIN { exit !(cut > 1) }'; then
    echo "render-overhead: $cut% of the samples have stacks unwound only in part; the call-graph share is too high" >&2
  fi
  perf report -i "$work/perf.data" --no-children --sort dso,symbol -g none --stdio >"$work/symbols.txt" 2>/dev/null || true
  # Inside: the plug-in's own code in the bundle (not the framework's or the SDK's) and the math library.
  by_symbol=$(awk '/^ *[0-9.]+%/ {
      share = $1; sub("%", "", share); dso = $2
      inside = dso == "libm.so.6" || (dso == "VARNEL.so" && $0 !~ /iplug::|AAX_|ACF|std::|operator /)
      if (!inside) outside += share
    }
    END { printf "%.1f", outside }' "$work/symbols.txt")
  rm -f "$work/out.wav"
  start=$(date +%s.%N)
  "${render[@]}"
  end=$(date +%s.%N)
  whole=$(echo "$end - $start" | bc)
  graphs+=("$by_graph") symbols+=("$by_symbol") seconds+=("$whole")
  echo "run $run ($encoding): outside ProcessBlock ${by_graph}% by call graph, ${by_symbol}% by symbol;" \
       "whole render $whole s"
done
echo "median of $runs ($encoding): outside ProcessBlock $(printf '%s\n' "${graphs[@]}" | median %.1f)% by call graph," \
     "$(printf '%s\n' "${symbols[@]}" | median %.1f)% by symbol; whole render $(printf '%s\n' "${seconds[@]}" | median %.3f) s"
