#!/usr/bin/env bash
# Times the real torvanel against the baseline (read the map, write it back the same safe way)
# on the largest map, every case side by side, each run on a fresh copy of the map and the tile
# list; prints the ratio of medians and the peak memory of each case. Every case is held to
# 1.15 times the baseline and 1 MiB more memory, torvanel-check to 2 times the read alone,
# --fix to 2 times the read and the write, and the check of a map of 2,728 wrong loops and the
# picture of a sector two billion units long to 100 ms each. The baseline that also decodes and encodes the map is shown beside them: the part of
# each case's time that is the map's tables being built and written back.
# Needs hyperfine and GNU time (Debian: apt-get install -y hyperfine time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
runs=${RUNS:-15}
rounds=${ROUNDS:-10}
for tool in hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (Debian: apt-get install -y hyperfine time python3)" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTORVANEL_BENCH=ON -DTORVANEL_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/mkbenchmap" "$work/master.map" "$work/holes.map" "$work/sliver.map" >"$work/cases"
cp "$work/master.map" "$work/level.map"
(cd "$work" && "$build/torvanel" level.map 7 >/dev/null || true)
mv "$work/TORVANEL.WFT" "$work/master.wft"
head -c 4096 /dev/zero | tr '\0' y >"$work/keys"

# Cases 1, 5 and 6 ask a question: they read y from a file through withkeys, and are held
# against the baseline run the same way. The others run with standard input at its end.
prepare="cp $work/master.map $work/level.map && cp $work/master.wft $work/TORVANEL.WFT"
prepare="$prepare && rm -f $work/level.map.bak"
commands=("$build/baseline level.map" "$build/withkeys keys $build/baseline level.map"
  "$build/baseline --read level.map" "$build/baseline --codec level.map")
while read -r words; do
  case "$words" in
    1\ * | 5\ * | 6) commands+=("$build/withkeys keys $build/torvanel level.map $words") ;;
    *) commands+=("$build/torvanel level.map $words") ;;
  esac
done <"$work/cases"
commands+=("$build/torvanel-check level.map" "$build/torvanel-check --fix --no-backup level.map"
  "$build/torvanel-check holes.map" "$build/torvanel-check sliver.map --svg sliver.svg")

cd "$work"  # where torvanel finds TORVANEL.WFT
# Several rounds, each with the commands in another order, so that a drift of the disk's speed
# during the run does not fall on one command.
for round in $(seq 1 "$rounds"); do
  ordered=("${commands[@]:round % ${#commands[@]}}" "${commands[@]:0:round % ${#commands[@]}}")
  hyperfine -N --ignore-failure --warmup 3 --runs "$runs" --prepare "sh -c '$prepare'" \
    --export-json "times$round.json" --style none "${ordered[@]}" >/dev/null 2>>hyperfine.log
done

: >memory
for command in "${commands[@]}"; do
  sh -c "$prepare"
  /usr/bin/time -f %M -o peak $command >/dev/null 2>&1 </dev/null || true
  tail -n 1 peak >>memory  # GNU time puts a line about the exit status first
done

python3 - "$work/memory" "${commands[@]}" <<'PY'
import glob, json, statistics, sys
peaks = [int(line) for line in open(sys.argv[1])]
times = {command: [] for command in sys.argv[2:]}
for name in glob.glob("times*.json"):
    for r in json.load(open(name))["results"]:
        times[r["command"]] += r["times"]
results = [{"command": c, "times": t} for c, t in times.items()]
medians = [statistics.median(r["times"]) for r in results]
print(f"{'run':<48} {'median ms':>9} {'ratio':>6} {'peak KiB':>9} {'+KiB':>6}  within bounds")
ok = True
for r, median, peak in zip(results, medians, peaks):
    command = r["command"]
    words = command.split()
    keyed = "withkeys" in words[0]
    # the floor each run is held against, and the bound on its ratio
    if "baseline" in command and "--codec" in words:
        # not a bound: what decoding and encoding the map adds to the floor
        base, bound = 0, None
        name = "baseline with decode and encode"
    elif "baseline" in command:
        base, bound = results.index(r), None
        name = "baseline" + (" with keys" if keyed else "") + (" read only" if "--read" in words else "")
    elif "torvanel-check" in command:
        args = words[1:]
        name = "torvanel-check " + " ".join(args)
        base, bound = (0, 2.0) if "--fix" in args else (2, 2.0)
        if "holes.map" in args or "sliver.map" in args:
            base, bound = None, None
    else:
        base, bound = (1 if keyed else 0), 1.15
        name = "torvanel " + " ".join(words[words.index("level.map") + 1:])
    if base is None:
        ratio = median
        good = median <= 0.100
        extra = 0
    else:
        ratio = median / medians[base]
        extra = peak - peaks[base]
        # the checker's bound is on time alone: it holds a map's tables twice, by design
        good = bound is None or (ratio <= bound and ("torvanel-check" in command or extra <= 1024))
    ok = ok and good
    shown = f"{ratio:>6.2f}" if base is not None else "   n/a"
    print(f"{name:<48} {median * 1000:>9.3f} {shown} {peak:>9} {extra:>6}  {'yes' if good else 'NO'}")
sys.exit(0 if ok else 1)
PY
