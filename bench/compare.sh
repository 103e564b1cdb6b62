#!/usr/bin/env bash
# Times the real tools against the floor, a C program that only reads the map and writes it
# back durably (temporary file, flush, rename, flush of the folder), on three maps: bench/'s
# largest map, freedoom2-MAP10 and lukeken3d-LKDemo3 (10 KB); and --fix alone on each other
# corpus map within the tables' limits. Every run starts on a fresh
# copy of the maps and the tile list; the commands run side by side, in rounds of changing
# order. Prints each run's median, its ratio to the floor it is held against, its peak memory,
# and whether it is within its bound:
#   the editing cases (1, 2, 4, 5, 6, 7, 8)  at most 1.10 times the floor, 1 MiB more memory
#   the reports (0, 3, 9)                    at most 0.90 times the floor, 1 MiB more memory
#   torvanel-check                           at most 2 times the floor (it runs the mends in
#                                            memory, to print only mends that work)
#   torvanel-check --fix --no-backup         at most 2 times the floor
#   the check of each shape of bench/        at most 25 times the floor's read of that map: it
#                                            runs --fix's mends in memory and checks again, all
#                                            in time linear in the map (a square would be 1000s)
#   the picture of a sector two billion units long: at most 100 ms.
# Cases 1, 5 and 6 ask a question: they read y from a file through withkeys, and are held
# against the floor run the same way. Case 1 runs on a map where some sector has an inner loop.
# Needs hyperfine and GNU time (Debian: apt-get install -y hyperfine time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-bench}
corpus=${CORPUS:-$root/../shared/corpus}
runs=${RUNS:-4}
rounds=${ROUNDS:-25}
for tool in hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (Debian: apt-get install -y hyperfine time python3)" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTORVANEL_BENCH=ON -DTORVANEL_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/masters"
"$build/mkbenchmap" "$work/masters"
cp "$corpus/freedoom2-MAP10.map" "$work/masters/map10.map"
cp "$corpus/lukeken3d-LKDemo3.map" "$work/masters/lkdemo3.map"
cp "$work/masters/largest.map" "$work/largest.map"
(cd "$work" && "$build/torvanel" largest.map 7 >/dev/null || true)
mv "$work/TORVANEL.WFT" "$work/masters/TORVANEL.WFT"
head -c 4096 /dev/zero | tr '\0' y >"$work/keys"

edited="largest.map map10.map lkdemo3.map"
# The other corpus maps within the tables' limits, for the bound of --fix on every real level.
fixed=""
for map in "$corpus"/*.map "$corpus"/added/*.map; do
  name=$(basename "$map")
  case "$name" in *overlimit* | freedoom2-MAP10.map | lukeken3d-LKDemo3.map) continue ;; esac
  cp "$map" "$work/masters/$name"
  fixed="$fixed $name"
done
prepare="cd $work/masters && cp $edited $fixed TORVANEL.WFT $work/"
floor=$build/floor
commands=()
for map in $edited; do
  commands+=("$floor $map" "$build/withkeys keys $floor $map" "$floor --read $map")
  while read -r words; do
    case "$words" in
      1\ * | 5\ * | 6) commands+=("$build/withkeys keys $build/torvanel $map $words") ;;
      *) commands+=("$build/torvanel $map $words") ;;
    esac
  done < <("$build/mkbenchmap" --cases "$work/masters/$map")
  commands+=("$build/torvanel-check $map" "$build/torvanel-check --fix --no-backup $map")
done
for map in $fixed; do
  commands+=("$floor $map" "$build/torvanel-check --fix --no-backup $map")
done
for shape in holes bigsector twiceclaimed holedrooms; do
  commands+=("$floor --read masters/$shape.map" "$build/torvanel-check masters/$shape.map")
done
commands+=("$build/torvanel-check masters/sliver.map --svg sliver.svg")

cd "$work"  # where torvanel finds TORVANEL.WFT
# Many short rounds, each with the commands in another order, so that a drift of the disk's
# speed during the run does not fall on one command: a command's runs in a round follow each
# other, and with ten of them a command's ratio to its floor moved by up to a tenth from one
# run of the script to the next.
for round in $(seq 1 "$rounds"); do
  ordered=("${commands[@]:round % ${#commands[@]}}" "${commands[@]:0:round % ${#commands[@]}}")
  hyperfine -N --ignore-failure --warmup 2 --runs "$runs" --prepare "sh -c '$prepare'" \
    --export-json "times$round.json" --style none "${ordered[@]}" >/dev/null 2>>hyperfine.log
done

: >memory
for command in "${commands[@]}"; do
  sh -c "$prepare"
  /usr/bin/time -f %M -o peak $command >/dev/null 2>&1 </dev/null || true
  tail -n 1 peak >>memory  # GNU time puts a line about the exit status first
done

python3 - "$work/memory" "$build/" "${commands[@]}" <<'PY'
import glob, json, statistics, sys
peaks = [int(line) for line in open(sys.argv[1])]
build = sys.argv[2]
commands = sys.argv[3:]
times = {c: [] for c in commands}
for name in glob.glob("times*.json"):
    for r in json.load(open(name))["results"]:
        times[r["command"]] += r["times"]
median = {c: statistics.median(t) for c, t in times.items()}
peak = dict(zip(commands, peaks))

def floorof(words, keyed=False, read=False):
    mapname = words[-1]
    for c in commands:
        w = c.replace(build, "").split()
        if "floor" in w and w[-1] == mapname and ("withkeys" in w) == keyed and ("--read" in w) == read:
            return c

print(f"{'run':<46} {'median ms':>9} {'ratio':>6} {'bound':>6} {'peak KiB':>9} {'+KiB':>6}  within")
ok = True
for command in commands:
    words = command.replace(build, "").split()
    keyed = words[0] == "withkeys"
    if keyed:
        words = words[2:]
    tool, args = words[0], words[1:]
    base, bound, memory = None, None, False
    if tool == "floor":
        if not keyed and args[0] != "--read":
            print(f"{args[-1]}:")
        name = "floor" + (" with keys" if keyed else "") + (" read only" if "--read" in args else "")
        if "masters/" in args[-1]:
            name += " " + args[-1].split("/")[-1]
    elif tool == "torvanel-check":
        name = "torvanel-check " + " ".join(a.replace("masters/", "") for a in args)
        if "--svg" in args:
            base, bound = None, 0.100
        elif "masters/" in args[0]:
            base, bound = floorof([args[0]], read=True), 25.0
        elif "--fix" in args:
            base, bound = floorof(args), 2.0
        else:
            base, bound = floorof(args), 2.0
    else:
        casenumber = args[1]
        name = "torvanel " + " ".join(args[1:])
        base = floorof(args[:1], keyed=keyed)
        bound = 0.9 if casenumber in ("0", "3", "9") else 1.10
        memory = True
    shown, extra, good = "", 0, True
    if bound is not None and base is None:
        ratio = median[command]
        good = ratio <= bound
        shown = "   n/a"
    elif base is not None:
        ratio = median[command] / median[base]
        extra = peak[command] - peak[base]
        good = ratio <= bound and (not memory or extra <= 1024)
        shown = f"{ratio:>6.2f}"
    limit = f"{bound:>6.2f}" if bound is not None and base is not None else ("100 ms" if bound else "")
    ok = ok and good
    print(f"{name:<46} {median[command] * 1000:>9.3f} {shown:>6} {limit:>6} {peak[command]:>9} {extra:>6}  "
          f"{'' if bound is None else 'yes' if good else 'NO'}")
sys.exit(0 if ok else 1)
PY
