#!/usr/bin/env python3
"""Hand mutants of the checker: each one changes one rule of src/check/ the way a slip would,
the tests are built and run against it, and the mutant is killed when a test fails. Prints
each mutant with "killed" or "SURVIVED" and the totals; the source is always put back.

usage: tools/mutants.py [BUILD]   (a configured build with -DTORVANEL_TESTS=ON; default build)
       tools/mutants.py BUILD K/N (the Kth of N shares of the mutants, for N worktrees at once)
       tools/mutants.py --check   (only that each mutant's text stands once in its file)
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
KINDS = "src/check/kinds/"

# name, file, the text as it stands, the text of the mutant
MUTANTS = [
    ("planned commands not renumbered", KINDS + "wrongloops.cpp",
     "    move.fw = now(move.ss, first);", "    move.fw = first;"),
    ("moves not renumbered", KINDS + "wrongloops.cpp",
     "    if (moved) moved(done);\n    renumber(moves, i, done);",
     "    if (moved) moved(done);"),
    ("a sector drawn as holes taken for misplaced holes", KINDS + "wrongloops.cpp",
     "if (!loops.empty() && !has([](Area a) { return a > 0; })) {", "if (false) {"),
    ("an outline drawn as a hole around its holes moved", KINDS + "wrongloops.cpp",
     "      held = boxes_[i].contains(p) && holds(outlines_[i]);",
     "      held = boxes_[i].contains(p);"),
    ("a hole moved into a sector whose outline does not hold it", KINDS + "wrongloops.cpp",
     "if (asked) at->second = mostlyheld(facts.map(), hole, outlines(facts, s));",
     "if (asked) at->second = true;"),
    ("links rebuilt for every pair, linked or not", KINDS + "walllinks.cpp",
     "if (!inscope[w] || soundlink(map, owners, edges, wall)) continue;",
     "if (soundlink(map, owners, edges, wall)) continue;"),
    ("overlapping sectors' links dropped", KINDS + "walllinks.cpp",
     "} else if (!keepsoverlap(facts, w)) {", "} else {"),
    ("claimed-twice test off by one", KINDS + "walllinks.cpp",
     "if (claims[w] < 2) continue;", "if (claims[w] < 3) continue;"),
    ("a point2 into another loop let through", KINDS + "wallloops.cpp",
     "    if (jumps && !strayloopwalls(map, group, s, first, last))",
     "    if (jumps && false)"),
    ("a sector of 2 walls kept", KINDS + "smallsectors.cpp",
     "if (n >= 0 && n < kMinSectorWalls) {", "if (n >= 0 && n < kMinSectorWalls - 1) {"),
    ("a removed sector's sprites not filed anew", KINDS + "smallsectors.cpp",
     "  refilesprites(fixing, kept.newsector, asbefore);\n", ""),
    ("a sprite filed under a sector that holds it refiled", KINDS + "spritesectors.cpp",
     "if (holder == sprite.sectnum || (!holder && filedinside)) continue;",
     "if (!holder && filedinside) continue;"),
    ("a door's sound sprite not counted", KINDS + "doors.cpp",
     "if (!sounded[static_cast<size_t>(s)]) addsound(fixing, s);", "addsound(fixing, s);"),
    ("the sound sprite left where case 6 puts it", KINDS + "doors.cpp",
     "  if (!placeinside(map, map.sprite(p), s, fixing.facts().index())) {", "  if (false) {"),
    ("a removed start sector told as renumbered", KINDS + "start.cpp",
     "fixing.removedstart().value_or(map.cursectnum)", "map.cursectnum"),
    ("zero-length test on x alone", KINDS + "zerowalls.cpp",
     "if (a.x == b.x && a.y == b.y) {", "if (a.x == b.x) {"),
    ("links not rebuilt after a moved loop", "src/check/kinds.cpp",
     "walllinks, mendwalllinks, mendwalllinks},", "walllinks, mendwalllinks, nullptr},"),
    ("the guard not following the renumbering", "src/check/fixing.cpp",
     "  return {record.table, id(record.table, record.index)};", "  return record;"),
    ("the guard off", "src/check/kinds.cpp",
     "      if (!was) fresh.findings.push_back(after[g].findings[i]);\n", ""),
    ("a touch had when any touch was had", "src/check/kinds.cpp",
     "bool was = touches ? touchwashad(k, touchedasread) : had.contains(k);",
     "bool was = touches ? !touchedasread.empty() : had.contains(k);"),
    ("a spike given a sector one unit wide", KINDS + "zeropairs.cpp",
     "    if (auto spike = spikeof(map, starts, pair);",
     "    if (auto spike = std::optional<Spike>{};"),
    ("lobes left joined at the corner they meet", KINDS + "looptouches.cpp",
     "    auto parts = unpinched(sector.loops[l]);",
     "    std::optional<Unpinched> parts;"),
    ("a wall arriving along a pair goes on along another", KINDS + "looptouches.cpp",
     "if (!turnsbefore(back, away) && later(below)) below = out;",
     "if (turnsbefore(away, back) && later(below)) below = out;"),
    ("pairs left linked never tried again", KINDS + "zeropairs.cpp",
     "  return ordinary(map.sector(p.sector)) && map.sectors.size() + 1 <= size_t{kMaxSectors} &&",
     "  return false && map.sectors.size() + 1 <= size_t{kMaxSectors} &&"),
    ("pairs that later mends make not taken again", KINDS + "zeropairs.cpp",
     "fixing.wall(p.b).index))) return true;", "fixing.wall(p.b).index))) return false;"),
    ("a cut that passes the sector table", KINDS + "looptouches.cpp",
     "    if (tagged || !roomforcut(*drawing)) continue;", "    if (tagged) continue;"),
    ("a thin sector on the sector's side of a loop drawn the other way round", KINDS + "zeropairs.cpp",
     "  Area sideofsector = drawnwrong(facts, s, wa) ? -1 : 1;", "  Area sideofsector = 1;"),
    ("the pieces of a split not split again", KINDS + "sectorpieces.cpp",
     "  while (auto more = splitpass(fixing, &*made)) made = std::move(more);\n", ""),
    ("a loop given to the part of a split that does not hold it", "src/check/fixing.cpp",
     "(liesin(loop, other.loops[0]) ? other.loops : kept)", "(liesin(loop, kept[0]) ? other.loops : kept)"),
    ("a line across its sector given a sector one unit wide", KINDS + "zeropairs.cpp",
     "      if (auto made = chordsplit(fixing, *drawing, places, s, ra.index, rb.index)) {",
     "      if (auto made = std::optional<int>{}) {"),
    ("a sprite's home found without the sector it is filed under", "src/check/facts.cpp",
     "return index().fileunder(mappoint(sprite.x, sprite.y), filed);",
     "return index().fileunder(mappoint(sprite.x, sprite.y), -1);"),
    ("a blocking pair removed as an open one", KINDS + "zeropairs.cpp",
     "|| !isopen(map.wall(pair.a), map.wall(pair.b)))", "|| false)"),
    ("a pair's thin sector without the short side", KINDS + "zeropairs.cpp",
     "  loop.insert(loop.begin() + static_cast<ptrdiff_t>(pb.at), shortside);\n", ""),
    ("a slit cut as a spike", KINDS + "zeropairs.cpp",
     "    if (next_[pa] == pb || next_[pb] == pa) {", "    if (next_[pa] != pa) {"),
    ("the thin corner on the pair's right", KINDS + "zeropairs.cpp",
     "        if (side >= 0 || !facts.index().holds(s, c) || facts.index().sectorat(c, s)) continue;",
     "        if (side <= 0 || !facts.index().holds(s, c) || facts.index().sectorat(c, s)) continue;"),
    ("a zero-width pair's link called an error", KINDS + "walllinks.cpp",
     "    if (pairedwith(map, edges, owners, w) != -1) continue;  // a zero-width pair\n", ""),
    ("holes by the parity of their depth turned", KINDS + "loopwinding.cpp",
     "      bool outline = nest.depth[i] % 2 == 0;", "      bool outline = nest.depth[i] == 0;"),
    ("a loop turned alone against the loop its walls are linked to", KINDS + "loopwinding.cpp",
     "    if (!turnstoo)\n", "    if (false)\n"),
    ("the winding not run again after later mends", "src/check/kinds.cpp",
     "loopwinding, mendloopwinding, mendloopwinding},", "loopwinding, mendloopwinding, nullptr},"),
    ("a wall of a pair of its sector linked to another sector", KINDS + "walllinks.cpp",
     "if (p != -1 && (inownpair(edges, owners, wall) || inownpair(edges, owners, p))) p = -1;",
     "if (p != -1 && false) p = -1;"),
    ("a reversed loop keeps its corners", KINDS + "loopwinding.cpp",
     "    d.wall.x = end.x;\n    d.wall.y = end.y;\n", ""),
    ("a hole goes with the first outline", KINDS + "sectorpieces.cpp",
     "    p.piece[i] = up == -1 ? p.outlines[0] : static_cast<size_t>(up);",
     "    p.piece[i] = p.outlines[0];"),
    ("a sector whose loops cross split", KINDS + "sectorpieces.cpp",
     "  p.tangled = anycross(map, loops);", "  p.tangled = false;"),
    ("a tagged sector split", KINDS + "sectorpieces.cpp",
     "  return ordinary(map.sector(p.sector)) && !p.tangled;", "  return !p.tangled;"),
    ("a loop along its new sector's walls moved", KINDS + "wrongloops.cpp",
     "    if (bordering(facts, hole, *os)) continue;\n", ""),
    ("extra sound sprites kept", KINDS + "doors.cpp",
     "  removeextrasounds(fixing);\n", ""),
    ("a refiled sprite keeps its height", "src/check/fixing.cpp",
     "    sprite.z = to.floorz;\n    return;", "    return;"),
    ("a wall made solid on tile 0 keeps it", "src/check/fixing.cpp",
     "  wall.picnum = wall.overpicnum;\n", ""),
    ("the split past the limit resting on sector numbers", KINDS + "sectorpieces.cpp",
     "while (end < order.size() && order[end].first == order[run].first)",
     "while (end < order.size() && end == run)"),
    ("the smallest sectors in pieces split first", KINDS + "sectorpieces.cpp",
     "  return {p.outlines.size() - 1, -area, walls};", "  return {p.outlines.size() - 1, area, walls};"),
    ("no sector split once one does not fit", KINDS + "sectorpieces.cpp",
     "    if (added <= room) {", "    if (added > room) break;\n    if (added <= room) {"),
    ("a loop moved at once put before its new sector's own walls", KINDS + "wrongloops.cpp",
     "      if (takenby[static_cast<size_t>(w)] == -1) place(w);\n    }\n    for (size_t i : into[s]) {\n      for (int w = moves[i].fw; w <= moves[i].lw; ++w) place(w);\n    }",
     "      (void)w;\n    }\n    for (size_t i : into[s]) {\n      for (int w = moves[i].fw; w <= moves[i].lw; ++w) place(w);\n    }\n    for (int w = first; w < end; ++w) {\n      if (takenby[static_cast<size_t>(w)] == -1) place(w);\n    }"),
    ("the walls facing a loop moved at once not turned to its sector", KINDS + "wrongloops.cpp",
     "      wall.nextsector = moves[static_cast<size_t>(by)].os;", "      (void)by;"),
    ("a finding left named as mended", "src/check/kinds.cpp",
     "      f.left = it == left.end() || retextured ? std::string() : it->second;",
     "      f.left = std::string();"),
    ("a left finding's reason not found by its records", "src/check/kinds.cpp",
     "        if (named && why.find(refusal.reason) == std::string::npos)",
     "        if (false)"),
    ("the first backup replaced by each run", "src/io/backedupwrite.cpp",
     "    if (::lstat((path_ + kFirstBackup).c_str(), &first) != 0) {\n"
     "      backups_.emplace_back(std::make_unique<EntryReplacement>(\n"
     "          io_, path_ + kFirstBackup, asread_, file, EntryReplacement::Placing::onlyifnone));",
     "    if (true) {\n"
     "      backups_.emplace_back(std::make_unique<EntryReplacement>(\n"
     "          io_, path_ + kFirstBackup, asread_, file, EntryReplacement::Placing::replace));"),
    ("the first backup put over an entry there", "src/io/fileio.cpp",
     "    if (errno == EEXIST) return true;", "    if (errno == EEXIST) return ::rename(temp_.name.c_str(), path_.c_str()) == 0;"),
    ("a backup's other name mended in the same run", "src/check/runcheck.cpp",
     "    backups.push_back({fileid(map + kLatestBackup), fileid(map + kFirstBackup)});",
     "    backups.push_back({fileid(map + kLatestBackup), std::nullopt});"),
    ("a renumbered record named by its new number alone", "src/check/fixing.cpp",
     "    return moved ? named + \" (\" + std::to_string(id) + \" as read)\" : named;",
     "    return named;"),
    ("which loop lies inside decided at the first wall", "src/check/geometry.cpp",
     "  return mostwalls(inner.first, inner.last, [&](int16_t k) -> std::optional<bool> {",
     "  return mostwalls(inner.first, inner.first, [&](int16_t k) -> std::optional<bool> {"),
    # Each kind's check and mend, most of them written after no test: the rule's own tests
    # should kill them.
    ("a sector claiming an earlier sector's walls let through", "src/check/walls.h",
     "if (owner != s && !fault(RangeFault{K::claimed, s, owner, w, w})) return;", "(void)owner;"),
    ("walls of no sector let through", "src/check/walls.h",
     "    if (owners[static_cast<size_t>(w)] != -1) continue;", "    continue;"),
    ("sector order checked against sector 0's start alone", KINDS + "wallorder.cpp",
     "    end = sec.wallptr + sec.wallnum;\n  }", "  }"),
    ("walls renumbered but the sectors' starts kept", KINDS + "wallorder.cpp",
     "  for (size_t s = 0; s < map.sectors.size(); ++s) map.sectors[s].wallptr = ptr[s];\n", ""),
    ("a loop that skips some of its walls let through", KINDS + "wallloops.cpp",
     "      if (walked == last - first + 1) return;", "      return;"),
    ("a dropped sprite's tile bound off by one", KINDS + "droppedsprites.cpp",
     "sprite.picnum > kLastTile || sprite.statnum", "sprite.picnum >= kLastTile || sprite.statnum"),
    ("the sprites the engine drops told but kept", KINDS + "droppedsprites.cpp",
     "  fixing.removesprites(gone);\n", ""),
    ("the floor's slope bit alone keeps a floor above its ceiling", KINDS + "floorceiling.cpp",
     "if (((sector.floorstat | sector.ceilingstat) & kSloped) != 0) continue;",
     "if ((sector.floorstat & kSloped) != 0) continue;"),
    ("a floor level with its ceiling called above it", KINDS + "floorceiling.cpp",
     "if (sector.floorz >= sector.ceilingz) continue;", "if (sector.floorz > sector.ceilingz) continue;"),
    ("a door's extra sound sprites told by lotag alone", KINDS + "doors.cpp",
     "if (before.lotag == one.lotag && before.hitag == one.hitag) {", "if (before.lotag == one.lotag) {"),
    ("an elevator's extra sound sprites ignored", KINDS + "doors.cpp",
     "    if (!moving(sector)) continue;\n    std::vector<int16_t> more;",
     "    if (!isdoor(sector)) continue;\n    std::vector<int16_t> more;"),
    ("a door's oriented track taken for both", KINDS + "doors.cpp",
     "    if ((map.wall(w).cstat & kFloorOriented) == 0) return tracks;",
     "    if ((map.wall(w).cstat & kFloorOriented) == 0) return std::nullopt;"),
    ("a sprite of a sector that cannot be read checked", KINDS + "spritesectors.cpp",
     "    if (filedinside && !facts.index().readable(sprite.sectnum)) continue;\n", ""),
    ("a sprite that no sector holds told lost though its sector cannot be read", KINDS + "lostsprites.cpp",
     "if (!facts.index().readable(sprite.sectnum) || facts.home(p)) continue;",
     "if (facts.home(p)) continue;"),
    ("the start told in a sector that cannot be read", KINDS + "start.cpp",
     "  if (inside && !facts.index().readable(map.cursectnum)) return group;\n", ""),
    ("the start's new sector told as its old one", KINDS + "start.cpp",
     "  int16_t was = fixing.removedstart().value_or(map.cursectnum);\n  map.cursectnum = *holder;",
     "  map.cursectnum = *holder;\n  int16_t was = fixing.removedstart().value_or(map.cursectnum);"),
    ("tile-0 surfaces of tagged sectors counted", KINDS + "tilezero.cpp",
     "if (!ordinary(sector) || !facts.index().readable(s)) continue;",
     "if (!facts.index().readable(s)) continue;"),
    ("tile-0 ceilings not counted", KINDS + "tilezero.cpp",
     "    ceilings += sector.ceilingpicnum == 0;\n", ""),
    ("the retextured ceilings not counted", KINDS + "tilezero.cpp",
     "    ceilings += map.sectors[s].ceilingpicnum != before.sectors[s].ceilingpicnum;\n", ""),
    ("tile-0 surfaces retextured without --seed", KINDS + "tilezero.cpp",
     "  if (options.seed == 0) return false;\n", ""),
    ("walls of length 0 kept in their loops", KINDS + "zerowalls.cpp",
     "        if (!zerolength(loop, i)) {", "        if (true) {"),
    ("a loop of no area taken as wound the wrong way", KINDS + "loopwinding.cpp",
     "if (loops[i].area2 == 0 || (loops[i].area2 > 0) == outline) continue;",
     "if ((loops[i].area2 > 0) == outline) continue;"),
    ("a loop that crosses itself reversed", KINDS + "loopwinding.cpp",
     "        if (crossesitself(map, loops[i])) {", "        if (false) {"),
    # The game's kinds: Doom's things, the starts, the skies, the doors that never move.
    ("a sprite of the editor's taken for WAD2MAP's", "src/game/things.cpp",
     "sprite.statnum == 0 && sprite.owner == 0 &&", "sprite.statnum == 0 &&"),
    ("an IWAD that explains some of the sprites taken", "src/check/iwads.cpp",
     "    return iwad.frames && std::all_of(sprites.begin(), sprites.end(), [&](int16_t p) {",
     "    return iwad.frames && std::any_of(sprites.begin(), sprites.end(), [&](int16_t p) {"),
    ("two IWADs that name the frames differently taken as one", "src/check/iwads.cpp",
     "    bool same = std::all_of(sprites.begin(), sprites.end(), [&](int16_t p) {",
     "    bool same = true || std::all_of(sprites.begin(), sprites.end(), [&](int16_t p) {"),
    ("the deathmatch starts past Doom's ten kept as starts", KINDS + "starts.cpp",
     "i < kDeathmatchStarts ? kDeathmatchStart : kUnusedStart", "kDeathmatchStart"),
    ("a parallax floor left on WAD2MAP's sky", KINDS + "skies.cpp",
     "if ((sector.*surface.stat & kParallax) != 0 && sector.*surface.picnum == kWad2mapSky)",
     "if ((sector.*surface.stat & kParallax) != 0 && sector.*surface.picnum == kWad2mapSky &&\n        surface.picnum == &sectortype::ceilingpicnum)"),
    ("a closed floor door's floor sought above its ceiling", "src/game/moves.cpp",
     "      return nearest(map, s, Surface::floor, sector.ceilingz, Toward::below);",
     "      return nearest(map, s, Surface::floor, sector.ceilingz, Toward::above);"),
    ("the folders of DOOMWADPATH not sought", "src/check/iwads.cpp",
     'if (const char* path = std::getenv("DOOMWADPATH"); path) {',
     'if (const char* path = std::getenv("DOOMWADPATH"); false && path) {'),
]


def run(build):
    built = subprocess.run(["cmake", "--build", build, "-j2", "--target", "torvanel_tests"],
                           cwd=ROOT, capture_output=True)
    if built.returncode != 0:
        return "killed (does not build)"
    tests = subprocess.run([f"{build}/torvanel_tests", "--gtest_brief=1"], cwd=ROOT,
                           capture_output=True)
    return "killed" if tests.returncode != 0 else "SURVIVED"


def stale():
    """The mutants whose text no longer stands once in their file."""
    return [(name, path) for name, path, old, _ in MUTANTS if (ROOT / path).read_text().count(old) != 1]


def main():
    for name, path in stale():
        print(f"{name}: the text to mutate is not in {path} once; fix the mutant")
    if stale():
        return 2
    if sys.argv[1:] == ["--check"]:
        print(f"{len(MUTANTS)} mutants, each text in its file once")
        return 0
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    share, shares = map(int, sys.argv[2].split("/")) if len(sys.argv) > 2 else (1, 1)
    mutants = MUTANTS[share - 1::shares]
    killed = 0
    for name, path, old, new in mutants:
        source = ROOT / path
        text = source.read_text()
        try:
            source.write_text(text.replace(old, new))
            verdict = run(build)
        finally:
            source.write_text(text)
        killed += verdict.startswith("killed")
        print(f"{verdict:<24} {name}")
    run(build)  # the build as it stands again
    print(f"{killed} of {len(mutants)} mutants killed, {len(mutants) - killed} survived")
    return 0


if __name__ == "__main__":
    sys.exit(main())
