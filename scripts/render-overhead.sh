#!/usr/bin/env bash
# Measures the share of a `varnel render` spent outside the plug-in's audio
# callback: a 60 s stereo file rendered with one stage (Int VCA), profiled
# with perf. Prints the share by call graph (everything not below
# VARNEL::ProcessBlock) and by symbol (everything but ProcessBlock, the
# signal blocks it runs and the math library).
#   scripts/render-overhead.sh [BUILD_DIR] [float|pcm24] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
encoding=${2:-float}
runs=${3:-3}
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

render() { "$build/bin/varnel" render "$work/in.wav" "$work/out.wav" --quiet --set "VCA Internal=1" --set "Threshold Int=-10"; }
for run in $(seq "$runs"); do
  # A new output each time: replacing an old one adds the removal of its file to the render.
  rm -f "$work/out.wav"
  perf record -q -o "$work/perf.data" -F 2000 --call-graph dwarf,16384 -- \
    "$build/bin/varnel" render "$work/in.wav" "$work/out.wav" --quiet --set "VCA Internal=1" --set "Threshold Int=-10" \
    2>/dev/null
  perf report -i "$work/perf.data" --children --sort symbol -g none --stdio >"$work/graph.txt" 2>/dev/null || true
  perf report -i "$work/perf.data" --no-children --sort dso,symbol -g none --stdio >"$work/symbols.txt" 2>/dev/null || true
  by_graph=$(awk '/\] VARNEL::ProcessBlock/ { sub("%", "", $1); printf "%.1f", 100 - $1; exit }' "$work/graph.txt")
  # Inside: the plug-in's own code in the bundle (not the framework's or the SDK's) and the math library.
  by_symbol=$(awk '/^ *[0-9.]+%/ {
      share = $1; sub("%", "", share); dso = $2
      inside = dso == "libm.so.6" || (dso == "VARNEL.so" && $0 !~ /iplug::|AAX_|ACF|std::|operator /)
      if (!inside) outside += share
    }
    END { printf "%.1f", outside }' "$work/symbols.txt")
  rm -f "$work/out.wav"
  start=$(date +%s.%N)
  render
  end=$(date +%s.%N)
  echo "run $run ($encoding): outside ProcessBlock ${by_graph}% by call graph, ${by_symbol}% by symbol;" \
       "whole render $(echo "$end - $start" | bc) s"
done
