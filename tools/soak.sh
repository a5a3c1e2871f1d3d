#!/usr/bin/env bash
# The soak test: many seeded random players at once, each started inside one level (seed s
# taps level (s mod 10) + 1 on the map, then plays at random), under the sanitizers.
#
#   tools/soak.sh [EVENTS_PER_SEED] [SEEDS] [BUILD_DIR] [FIRST_SEED]
#
# Defaults: 2000 events, 10 seeds, build-asan (configured with -DWARDLARK_SANITIZE=ON), seeds
# from 1. Prints one row a seed (exit code, sanitizer reports, hang, and resident memory: the
# peak, and the mean of the samples of the run's middle and last thirds, sampled every
# $SOAK_SAMPLE_SECONDS s, default 2) and the share of simulated time spent on each screen over
# all seeds; exits non-zero when any seed crashed, hung or was reported.
# The long run: tools/soak.sh 100000 15
# Memory over a long run, in Release (seed 1015 starts in level 5):
#   tools/soak.sh 3000000 1 build 1015
set -uo pipefail
cd "$(dirname "$0")/.."
events=${1:-2000}
seeds=${2:-10}
build=${3:-build-asan}
first=${4:-1}
last=$((first + seeds - 1))
sampleEvery=${SOAK_SAMPLE_SECONDS:-2}
driver="$build/wardlark-script"
[ -x "$driver" ] || { echo "soak: $driver is not built" >&2; exit 2; }
# A run that makes no progress for this long is a hang.
limit=$((600 + events / 50))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
work=$(mktemp -d /tmp/wardlark-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT

# One line per sample while the run lives: resident and peak resident memory in kB. The run is
# the child of `timeout` ($1).
sampleMemory() {
  local child
  while kill -0 "$1" 2>/dev/null; do
    child=$(cat "/proc/$1/task/$1/children" 2>/dev/null)
    [ -n "$child" ] && awk '$1 == "VmRSS:" { rss = $2 } $1 == "VmHWM:" { hwm = $2 }
      END { if (rss) print rss, hwm }' "/proc/${child%% *}/status" 2>/dev/null
    sleep "$sampleEvery"
  done
}

# Where each level's icon takes a tap on the map (its position plus 40 up).
icons=("486 114" "451 276" "282 207" "171 260" "291 412" "327 546" "265 650" "537 626"
       "723 822" "410 794")
for seed in $(seq "$first" "$last"); do
  level=$(( (seed - 1) % 10 + 1 ))
  cat >"$work/$seed.script" <<SCRIPT
seed $seed
wait 3.8
tap 149.45 117.57
wait 3.1
tap ${icons[$((level - 1))]}
wait 30
monkey $events $seed
SCRIPT
  # Each run's settings folder lives in the soak's own, so a killed run leaves nothing behind.
  mkdir -p "$work/data-$seed"
  ( timeout "$limit" "$driver" --data "$work/data-$seed" --screen-time "$work/$seed.script" \
      >/dev/null 2>"$work/$seed.err" &
    run=$!
    sampleMemory "$run" >"$work/$seed.rss" &
    sampler=$!
    wait "$run"
    echo $? >"$work/$seed.rc"
    wait "$sampler" ) &
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait

failed=0
printf '%-6s %-6s %-10s %-5s %-9s %-5s %8s %8s %8s %s\n' seed level events exit sanitizer hang \
  peak-MB mid-MB last-MB samples
for seed in $(seq "$first" "$last"); do
  rc=$(cat "$work/$seed.rc")
  reports=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/$seed.err")
  hang=no
  [ "$rc" -eq 124 ] && hang=yes
  [ "$rc" -ne 0 ] || [ "$reports" -ne 0 ] && failed=1
  # The middle and last thirds of the samples, to see whether memory levels off.
  memory=$(awk '{ rss[NR] = $1; if ($2 > peak) peak = $2 }
    function mean(from, to,   i, sum) { for (i = from; i <= to; ++i) sum += rss[i]
                                        return to >= from ? sum / (to - from + 1) / 1024 : 0 }
    END { third = int(NR / 3)
          printf "%8.1f %8.1f %8.1f %d", peak / 1024, mean(third + 1, 2 * third),
                 mean(2 * third + 1, NR), NR }' "$work/$seed.rss")
  printf '%-6s %-6s %-10s %-5s %-9s %-5s %s\n' "$seed" $(( (seed - 1) % 10 + 1 )) "$events" \
    "$rc" "$reports" "$hang" "$memory"
done
echo
echo "simulated time by screen (all seeds):"
cat "$work"/*.err | awk '$1 == "screen-time" { t[$2] += $3; all += $3 }
  END { for (s in t) printf "  %-28s %10.1f s %6.1f %%\n", s, t[s], 100 * t[s] / all
        printf "  %-28s %10.1f s\n", "total", all }' | sort -k2 -n -r
grep -hE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work"/*.err | head -5
exit $failed
