#!/usr/bin/env python3
"""Side-by-side benchmark of the engine against the tools a user has anyway.

Generates a library (and its source files and a synchronised player) with
make_library, checks that the engine agrees with a plistlib reading of the same
file and that every update leaves the player as it should, and only then times
each pair of commands in A B A B order. Prints a table of medians and ratios.

Every figure is a ratio taken within one run: the machines are shared and
noisy, so absolute times mean little.

    compare.py --build DIR --work DIR [--quick] [--reps N] [--json FILE]

--build is a CMake build folder holding bench/make_library and
bench/melodrop_bench; --work an empty folder for the data (the caller removes
it). Exits 1 when the engine and a reference disagree or a command fails; a
missed target is reported in the table, and fails the run only with --strict.
"""
import argparse
import filecmp
import html
import json
import os
import plistlib
import shutil
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plist_resolve  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BENCH_PLAYLIST = "Unterwegs"
# The Music Folder that make_library writes into every library.
MUSIC_FOLDER = "C:/Users/Jürgen/Music/iTunes/iTunes Media"
# GNU time (Debian's package time), for the peak resident size of a whole process.
TIME = "/usr/bin/time"
SUBDIR = "Musik"

FULL = dict(tracks=100_000, items=10_000, small_size=4096, copy_files=2000, copy_size=512 * 1024,
            small_copy_files=20_000, small_copy_size=32 * 1024,
            reps=5, plist_reps=3, scale_tracks=[10_000, 100_000, 1_000_000],
            scale_entries=[1000, 10_000, 100_000], disk_needed=8 << 30)
QUICK = dict(tracks=2000, items=500, small_size=512, copy_files=40, copy_size=64 * 1024,
             small_copy_files=200, small_copy_size=4096,
             reps=1, plist_reps=1, scale_tracks=[1000, 2000], scale_entries=[100, 500, 2000],
             disk_needed=64 << 20)


class Disagreement(Exception):
    pass


class Bench:
    def __init__(self, args):
        self.args = args
        self.cfg = dict(QUICK if args.quick else FULL)
        if args.reps:
            self.cfg["reps"] = args.reps
            self.cfg["plist_reps"] = min(args.reps, self.cfg["plist_reps"])
        self.work = os.path.abspath(args.work)
        self.make_library = os.path.join(args.build, "bench", "make_library")
        self.engine = os.path.join(args.build, "bench", "melodrop_bench")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, "config"))
        # grep as fast as it goes: the byte locale spares it every multibyte check.
        self.grep_env = dict(os.environ, LC_ALL="C")
        self.rows = []
        self.results = {}
        self.scale_libraries = {}
        self.failures = []

    # --- helpers -----------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def log(self, text):
        if not self.args.quiet:
            print(text, file=sys.stderr, flush=True)

    def run(self, cmd, env=None, cwd=None):
        """Runs a command; returns (wall seconds, stdout bytes). Raises on failure."""
        start = time.perf_counter()
        proc = subprocess.run(cmd, env=env or self.env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if proc.returncode != 0:
            shown = " ".join(cmd) if len(cmd) < 20 else " ".join(cmd[:8]) + " ... (%d arguments)" % len(cmd)
            raise RuntimeError("command failed (%d): %s\n%s" % (
                proc.returncode, shown, proc.stderr.decode("latin-1")))
        return seconds, proc.stdout

    def windows(self, native):
        """The Windows path of a file in the work folder, on drive L:."""
        return "L:\\" + os.path.relpath(native, self.work).replace("/", "\\")

    def engine_run(self, command, data, *argv):
        """Runs the bench driver on a library or entries file in the work folder;
        returns (wall seconds, its JSON)."""
        argv = [command, self.windows(data) if command != "update" else data, *argv]
        seconds, out = self.run([self.engine, *argv])
        return seconds, json.loads(out)

    def map_drive(self, letter, folder):
        os.makedirs(folder, exist_ok=True)
        link = self.path("config", "melodrop", "drives", letter.lower() + ":")
        if os.path.islink(link):
            os.unlink(link)
        os.symlink(folder, link)

    def generate(self, name, tracks, *extra, items=None):
        lib = self.path(name + ".xml")
        meta = self.path(name + ".json")
        self.run([self.make_library, "--tracks", str(tracks), "--items", str(items or self.cfg["items"]),
                  "--out", lib, "--meta", meta, *extra])
        with open(meta, encoding="utf-8") as f:
            return lib, json.load(f)

    def alternate(self, commands, reps, prepare=None):
        """Runs the commands in turn, reps rounds (A B A B ...), after one warm-up
        round. Each command is a function returning its seconds (or another
        figure). Returns the list of figures of each command."""
        times = [[] for _ in commands]
        for rnd in range(reps + 1):
            for i, command in enumerate(commands):
                if prepare:
                    prepare[i]()
                seconds = command()
                if rnd > 0:
                    times[i].append(seconds)
        return times

    def check(self, condition, text):
        if not condition:
            raise Disagreement(text)

    def row(self, number, what, ours, theirs, ratio, target, met):
        """met: whether the target is met; None for a row without a target of
        its own (a reference that explains another row)."""
        if met is None:
            verdict = "reference"
        else:
            verdict = "n/a (quick)" if self.args.quick else ("met" if met else "MISSED")
        if not self.args.quick and met is False:
            self.failures.append(what)
        self.rows.append((number, what, ours, theirs, ratio, target, verdict))

    # --- setup -------------------------------------------------------------

    def setup(self):
        free = shutil.disk_usage(self.work).free
        if free < self.cfg["disk_needed"]:
            if self.args.quick or free < (2 << 30):
                raise RuntimeError("not enough free disk in %s: %d MiB" % (self.work, free >> 20))
            self.log("only %d MiB free: the 1,000,000-track library is left out" % (free >> 20))
            self.cfg["scale_tracks"] = [t for t in self.cfg["scale_tracks"] if t <= self.cfg["tracks"]]
        os.makedirs(self.path("config", "melodrop", "drives"))
        for letter, folder in (("C", "c"), ("E", "e"), ("F", "f")):
            self.map_drive(letter, self.path(folder))
        # The engine takes Windows paths only: the libraries lie on drive L:.
        self.map_drive("L", self.work)
        cfg = self.cfg
        self.log("generating a library of %d tracks with %d source files ..." % (cfg["tracks"], cfg["items"]))
        self.lib, self.meta = self.generate(
            "library", cfg["tracks"], "--sources", self.path("c"), "--player", self.path("e"),
            "--subdir", SUBDIR, "--file-size", str(cfg["small_size"]),
            "--big-files", str(cfg["copy_files"]), "--big-size", str(cfg["copy_size"]))
        self.bench_xml_name = next(p["xml_name"] for p in self.meta["playlists"] if p["name"] == BENCH_PLAYLIST)

    # --- agreement ---------------------------------------------------------

    def agree_resolution(self, lib, meta, names=None):
        """Every playlist (or those named) resolves to the same bytes as plistlib gives."""
        with open(lib, "rb") as f:
            library = plistlib.load(f)
        for p in meta["playlists"]:
            if names and p["name"] not in names:
                continue
            out = self.path("engine-entries.txt")
            _, result = self.engine_run("resolve", lib, p["xml_name"], "--print", out)
            with open(out, "rb") as f:
                ours = f.read().split(b"\n")[:-1]
            theirs = plist_resolve.resolve(library, p["name"])
            self.check(len(ours) == p["items"], "%s: %d entries, the library has %d items"
                       % (p["name"], len(ours), p["items"]))
            if ours != theirs:
                first = next(i for i in range(min(len(ours), len(theirs)) + 1)
                             if i >= len(ours) or i >= len(theirs) or ours[i] != theirs[i])
                raise Disagreement("%s: entry %d differs: engine %r, plistlib %r" % (
                    p["name"], first + 1, ours[first] if first < len(ours) else None,
                    theirs[first] if first < len(theirs) else None))
            self.check(result["empty"] == 0, "%s: %d entries without a path" % (p["name"], result["empty"]))
        return library

    def agree_listing(self, library):
        out = self.path("engine-names.txt")
        self.engine_run("list", self.lib, "--print", out)
        with open(out, "rb") as f:
            ours = [html.unescape(line.decode("utf-8")) for line in f.read().split(b"\n")[:-1]]
        theirs = [p.get("Name", "") for p in library["Playlists"]]
        self.check(ours == theirs, "playlist names differ: engine %r, plistlib %r" % (ours, theirs))

    # --- the measures ------------------------------------------------------

    def entries_file(self, name, lines):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(b"".join(line + b"\n" for line in lines))
        return path

    @staticmethod
    def native_relative(entry):
        """'C:\\a\\b.mp3' (Windows-1252) -> 'a/b.mp3' below the drive's folder."""
        return entry[3:].decode("cp1252").replace("\\", "/")

    @staticmethod
    def file_name(entry):
        return entry.rsplit(b"\\", 1)[-1]

    def load_entries(self):
        """The entries of the benchmark playlist, which the update measures use."""
        out = self.path("bench-entries.txt")
        self.engine_run("resolve", self.lib, self.bench_xml_name, "--print", out)
        with open(out, "rb") as f:
            self.entries = f.read().split(b"\n")[:-1]

    def measure_resolution(self):
        cfg = self.cfg
        _, count = self.run(["grep", "-c", "<key>Location</key>", self.lib], env=self.grep_env)
        self.check(int(count) == self.meta["tracks"], "grep counts %s Location lines" % count.strip())

        internal = []

        def resolve():
            seconds, result = self.engine_run("resolve", self.lib, self.bench_xml_name)
            internal.append(result["seconds"])
            return seconds

        def grep():
            return self.run(["grep", "-c", "<key>Location</key>", self.lib], env=self.grep_env)[0]

        def listing():
            return self.engine_run("list", self.lib)[0]

        def plist():
            return self.run([sys.executable, os.path.join(HERE, "plist_resolve.py"), self.lib,
                             BENCH_PLAYLIST, "--out", os.devnull])[0]

        self.log("timing resolution against grep ...")
        ours, theirs = map(statistics.median, self.alternate([resolve, grep], cfg["reps"]))
        self.results["resolve_s"], self.results["grep_s"] = ours, theirs
        what = "Resolution: read %s tracks + decode %s items, vs `grep -c '<key>Location</key>'`" % (
            format(self.meta["tracks"], ","), format(len(self.entries), ","))
        self.row(1, what, "%.3f s" % ours, "%.3f s" % theirs, "%.2f× grep" % (ours / theirs), "≤ 1.0× grep",
                 ours <= theirs)

        self.log("timing resolution against plistlib ...")
        ours, theirs = map(statistics.median, self.alternate([resolve, plist], cfg["plist_reps"]))
        self.results["plist_s"] = theirs
        self.row(2, "The same resolution vs a Python plistlib script (load, find, unquote)", "%.3f s" % ours,
                 "%.3f s" % theirs, "%.1f× faster" % (theirs / ours), "≥ 20× faster", theirs >= 20 * ours)

        self.log("timing ListPlaylists against grep ...")
        ours, theirs = map(statistics.median, self.alternate([listing, grep], cfg["reps"]))
        self.results["list_s"] = ours
        self.row(3, "ListPlaylists on the same library vs the same grep", "%.3f s" % ours, "%.3f s" % theirs,
                 "%.2f× grep" % (ours / theirs), "≤ 1.0× grep", ours <= theirs)

    def measure_music_folder_absent(self):
        """The library as a Linux user has it: copied from Windows beside its
        iTunes Media folder, the Music Folder it names (on C:) not there. Every
        track of the playlist then moves beside the library, by its text."""
        cfg = self.cfg
        music_folder = MUSIC_FOLDER.replace("/", "\\").encode("cp1252")
        beside = self.path(os.path.basename(MUSIC_FOLDER))
        # The folder beside the library leads to the sources, so the moved paths name files.
        os.symlink(self.path("c", *MUSIC_FOLDER[3:].split("/")), beside)
        self.map_drive("C", self.path("c-without-music-folder"))
        try:
            out = self.path("moved-entries.txt")
            self.engine_run("resolve", self.lib, self.bench_xml_name, "--print", out)
            with open(out, "rb") as f:
                moved = f.read().split(b"\n")[:-1]
            expected = [b"L:\\" + os.path.basename(MUSIC_FOLDER).encode("cp1252") + e[len(music_folder):]
                        for e in self.entries]
            self.check(all(e[:len(music_folder)].lower() == music_folder.lower() for e in self.entries),
                       "a track of the playlist is not below the Music Folder")
            self.check(moved == expected, "with the Music Folder absent, %d of %d entries are not beside the library"
                       % (sum(a != b for a, b in zip(moved, expected)) + abs(len(moved) - len(expected)),
                          len(expected)))
            for e in moved[:3] + moved[-3:]:
                self.check(os.path.isfile(self.path(e[3:].decode("cp1252").replace("\\", "/"))),
                           "a moved entry names no file: %r" % e)
            self.agree_path_calls()

            def resolve():
                return self.engine_run("resolve", self.lib, self.bench_xml_name)[0]

            def grep():
                return self.run(["grep", "-c", "<key>Location</key>", self.lib], env=self.grep_env)[0]

            self.log("timing resolution with the Music Folder absent against grep ...")
            ours, theirs = map(statistics.median, self.alternate([resolve, grep], cfg["reps"]))
        finally:
            self.map_drive("C", self.path("c"))
            os.unlink(beside)
        self.results["resolve_music_folder_absent_s"] = [ours, theirs]
        self.row("1f", "The same resolution with the Music Folder absent (C: without it, the folder beside the "
                 "library there): every entry moved", "%.3f s" % ours, "%.3f s" % theirs,
                 "%.2f× grep" % (ours / theirs), "≤ 1.0× grep", ours <= theirs)

    # The system calls that look a path up.
    PATH_CALLS = ("newfstatat", "statx", "stat", "lstat", "fstatat64", "access", "faccessat", "faccessat2",
                  "openat", "open", "readlink", "readlinkat")

    def path_calls(self, playlist):
        """strace -c of one resolution: the calls that look a path up, by name."""
        counts = self.path("strace-counts.txt")
        self.run(["strace", "-f", "-c", "-o", counts, self.engine, "resolve", self.windows(self.lib), playlist])
        found = {}
        with open(counts, encoding="utf-8") as f:
            for line in f:
                fields = line.split()
                if fields and fields[-1] in self.PATH_CALLS and len(fields) >= 5:
                    found[fields[-1]] = int(fields[3])
        return found

    def agree_path_calls(self):
        """With the tracks moved, a resolution looks up as many paths for the
        smallest playlist with items as for the benchmark playlist."""
        if not shutil.which("strace"):
            self.log("strace is missing: the look-ups of the resolution are not counted")
            return
        small = min((p for p in self.meta["playlists"] if p["items"]), key=lambda p: p["items"])
        few, many = self.path_calls(small["xml_name"]), self.path_calls(self.bench_xml_name)
        self.check(few == many, "the resolution looks up paths per entry: %s for %d items, %s for %d"
                   % (few, small["items"], many, len(self.entries)))
        self.results["resolve_path_calls"] = many

    def player_state(self, root):
        folder = os.path.join(root, SUBDIR)
        listing = sorted((name, os.stat(os.path.join(folder, name)).st_size) for name in os.listdir(folder))
        index = os.path.join(root, ".index.dat")
        with open(index, "rb") as f:
            return listing, f.read()

    def expected_index(self, entries):
        return b"".join(self.file_name(e) + b"\r\n" for e in entries)

    def measure_noop_update(self):
        cfg = self.cfg
        entries = self.entries_file("noop-entries.txt", self.entries)
        player = self.path("e")
        before = self.player_state(player)
        self.check(before[1] == self.expected_index(self.entries), "generated player index is not the playlist's")
        _, result = self.engine_run("update", entries, "E:", SUBDIR + "\\")
        self.check(result["not_copied"] == 0, "no-op update reports %d titles not copied" % result["not_copied"])
        self.check(self.player_state(player) == before, "an update with nothing to do changed the player")
        # The files go on the command line, relative to the drive's folder:
        # rsync reads a --files-from list one byte per system call, which would
        # make it a slow reference for no reason of its own craft.
        sources = [self.native_relative(e) for e in self.entries]
        rsync = ["rsync", "-a", "--ignore-existing", *sources, os.path.join(player, SUBDIR) + "/"]
        _, out = self.run(rsync[:3] + ["--dry-run", "--itemize-changes"] + rsync[3:], cwd=self.path("c"))
        self.check(out.strip() == b"", "rsync finds something to do on the synced player: %r" % out[:200])
        self.check(len(os.listdir(os.path.join(player, SUBDIR))) == len(self.entries),
                   "the player holds other files than the playlist's")

        def ours():
            return self.engine_run("update", entries, "E:", SUBDIR + "\\")[0]

        def theirs():
            return self.run(rsync, cwd=self.path("c"))[0]

        self.log("timing an update with nothing to do against rsync ...")
        a, b = map(statistics.median, self.alternate([ours, theirs], cfg["reps"]))
        self.check(self.player_state(player) == before, "the timed updates changed the player")
        self.results["noop_update_s"], self.results["rsync_s"] = a, b
        self.row(4, "Update with nothing to do, %s entries, vs `rsync -a --ignore-existing`"
                 % format(len(self.entries), ","), "%.3f s" % a, "%.3f s" % b, "%.2f× rsync" % (a / b),
                 "≤ 0.3× rsync", a <= 0.3 * b)

    def first_sync_pair(self, label, entries, sources):
        """Times a first sync of the entries into an empty player folder against
        `cp -t` of the same sources, against `cp -t` followed by `sync` and
        against `cp -t` with `sync` called beside it, in A B C D rounds; checks
        that the engine and cp leave the same files. Returns the medians
        (engine, cp, cp + sync, cp beside sync), the medians of the per-round
        ratios (cp + sync) / engine and (cp + sync) / (cp beside sync), and the
        total bytes."""
        total = sum(os.stat(s).st_size for s in sources)
        engine_root = self.path("f")
        cp_folder = self.path("cp-target")

        def clear_engine():
            shutil.rmtree(engine_root, ignore_errors=True)
            os.makedirs(os.path.join(engine_root, SUBDIR))
            os.sync()

        def clear_cp():
            shutil.rmtree(cp_folder, ignore_errors=True)
            os.makedirs(cp_folder)
            os.sync()

        def ours():
            seconds, result = self.engine_run("update", entries, "F:", SUBDIR + "\\")
            if result["not_copied"]:
                raise Disagreement("first sync: %d titles not copied" % result["not_copied"])
            return seconds

        def cp():
            # cp reads its sources from the command line, so many files go in
            # pieces, each one cp of its own, as xargs would run them.
            seconds = 0.0
            for at in range(0, len(sources), 5000):
                seconds += self.run(["cp", "-t", cp_folder] + sources[at:at + 5000])[0]
            return seconds

        def cp_synced():
            # The engine flushes every copy to the disk before it takes the
            # target name; cp leaves its data to the write-back. The second
            # reference pays for the same flush, after all files.
            return cp() + self.run(["sync"])[0]

        def cp_beside_sync():
            # What the disk allows a copy that goes to the disk while it runs:
            # the same cp with `sync` called over and over beside it, and once
            # after it (no temporaries, no renames, no index).
            failed = []

            def copy():
                try:
                    cp()
                except Exception as error:  # told on the harness's thread
                    failed.append(error)

            copying = threading.Thread(target=copy)
            start = time.perf_counter()
            copying.start()
            while copying.is_alive():
                os.sync()
            copying.join()
            os.sync()
            if failed:
                raise failed[0]
            return time.perf_counter() - start

        self.log("timing a first sync of %s (%d MiB) against cp, cp + sync and cp beside sync ..."
                 % (label, total >> 20))
        times = self.alternate([ours, cp, cp_synced, cp_beside_sync], self.cfg["reps"],
                               [clear_engine, clear_cp, clear_cp, clear_cp])
        listing, index = self.player_state(engine_root)
        cp_listing = sorted((n, os.stat(os.path.join(cp_folder, n)).st_size) for n in os.listdir(cp_folder))
        self.check(listing == cp_listing, "the engine's copies differ from cp's: %d files vs %d"
                   % (len(listing), len(cp_listing)))
        self.check(index == self.expected_index(self.read_entries(entries)),
                   "the player index after the first sync is wrong")
        for name, _ in listing[:3] + listing[-3:]:
            self.check(filecmp.cmp(os.path.join(engine_root, SUBDIR, name), os.path.join(cp_folder, name),
                                   shallow=False), "copy of %s differs from the source" % name)
        shutil.rmtree(engine_root, ignore_errors=True)
        shutil.rmtree(cp_folder, ignore_errors=True)
        a, b, c, d = map(statistics.median, times)
        pair_ratio = statistics.median(synced / engine for engine, synced in zip(times[0], times[2]))
        bound = statistics.median(synced / beside for beside, synced in zip(times[3], times[2]))
        return a, b, c, d, pair_ratio, bound, total

    def read_entries(self, entries_path):
        with open(entries_path, "rb") as f:
            return [line.split(b"\t", 1)[0] for line in f.read().split(b"\n")[:-1]]

    def measure_copy(self):
        cfg = self.cfg
        chosen = self.entries[:cfg["copy_files"]]
        entries = self.entries_file("copy-entries.txt", chosen)
        sources = [self.path("c", self.native_relative(e)) for e in chosen]
        a, b, c, d, ratio, bound, total = self.first_sync_pair("%d files" % len(chosen), entries, sources)
        self.results["copy_s"], self.results["cp_s"], self.results["copy_bytes"] = a, b, total
        self.results["cp_sync_s"], self.results["copy_vs_cp_sync"] = c, ratio
        self.results["cp_beside_sync_s"], self.results["cp_beside_sync_vs_cp_sync"] = d, bound
        mb = total / 1e6
        size = "%.2f GB" % (total / 1e9) if total >= 1e8 else "%.1f MB" % (total / 1e6)
        self.row(5, "First sync copying %s files (%s) vs `cp` into an empty folder" % (format(len(chosen), ","), size),
                 "%.0f MB/s" % (mb / a), "%.0f MB/s" % (mb / b), "%.2f× cp" % (b / a), "≥ 0.5× cp throughput",
                 b / a >= 0.5)
        self.row("5b", "The same first sync vs `cp` followed by `sync` (both with the data on the disk)",
                 "%.0f MB/s" % (mb / a), "%.0f MB/s" % (mb / c), "%.2f× cp + sync" % ratio,
                 "≥ 1.3× cp + sync throughput", ratio >= 1.3)
        self.row("5d", "What this disk allows row 5b: the same `cp` with `sync` called over and over beside it, "
                 "vs `cp` followed by `sync`", "%.0f MB/s" % (mb / d), "%.0f MB/s" % (mb / c),
                 "%.2f× cp + sync" % bound, "none (a reference for 5b)", None)

    def measure_small_copy(self):
        """Row 5c: many small files, where each file's own calls count more than
        the bytes: a folder of its own of small sources on drive C:, their
        entries with the sizes a library records."""
        cfg = self.cfg
        folder = self.path("c", "Kleine Titel")
        os.makedirs(folder, exist_ok=True)
        count, size = cfg["small_copy_files"], cfg["small_copy_size"]
        lines, sources = [], []
        for i in range(count):
            name = "%05d Kleiner Titel.mp3" % i
            native = os.path.join(folder, name)
            if not os.path.exists(native):
                with open(native, "wb") as f:
                    f.write(i.to_bytes(4, "little") * (size // 4))
            sources.append(native)
            # With the size the library records for the file, as the
            # application's entries carry it.
            lines.append(("C:\\Kleine Titel\\" + name + "\t%d" % size).encode("cp1252"))
        entries = self.entries_file("small-copy-entries.txt", lines)
        a, b, c, d, ratio, bound, total = self.first_sync_pair("%d small files" % count, entries, sources)
        shutil.rmtree(folder, ignore_errors=True)
        self.results["small_copy_s"], self.results["small_cp_sync_s"] = a, c
        self.results["small_copy_vs_cp_sync"] = ratio
        self.results["small_cp_beside_sync_s"], self.results["small_cp_beside_sync_vs_cp_sync"] = d, bound
        self.row("5c", "First sync copying %s files of %d KiB (%.0f MB) vs `cp` followed by `sync`"
                 % (format(count, ","), size >> 10, total / 1e6),
                 "%.2f s" % a, "%.2f s" % c, "%.2f× cp + sync" % ratio, "≥ 1.0× cp + sync throughput",
                 ratio >= 1.0)
        self.row("5e", "What this disk allows row 5c: the same `cp` with `sync` called over and over beside it, "
                 "vs `cp` followed by `sync`", "%.2f s" % d, "%.2f s" % c, "%.2f× cp + sync" % bound,
                 "none (a reference for 5c)", None)

    def scale_library(self, tracks, crlf):
        """The library of the scaling rows: the playlist a tenth of its tracks,
        lines ending in LF or CR LF; generated once, checked against plistlib
        up to the size of the main library."""
        key = (tracks, crlf)
        if key not in self.scale_libraries:
            cfg = self.cfg
            if tracks == cfg["tracks"] and cfg["items"] == tracks // 10 and not crlf:
                self.scale_libraries[key] = (self.lib, self.meta)
            else:
                self.log("generating a library of %d tracks (%s) ..." % (tracks, "CR LF" if crlf else "LF"))
                lib, meta = self.generate("scale-%d%s" % (tracks, "-crlf" if crlf else ""), tracks,
                                          *(["--crlf"] if crlf else []), items=tracks // 10)
                if tracks <= cfg["tracks"]:
                    # plistlib of the whole library: every playlist, CR LF included.
                    self.agree_resolution(lib, meta, None if crlf else [BENCH_PLAYLIST])
                self.scale_libraries[key] = (lib, meta)
        return self.scale_libraries[key]

    def drop_scale_libraries(self):
        for lib, _ in self.scale_libraries.values():
            if lib != self.lib and os.path.exists(lib):
                os.unlink(lib)
        self.scale_libraries = {}

    def measure_against_grep(self, number, tracks, crlf, factor):
        """Resolution and ListPlaylists of one library against grep over it."""
        cfg = self.cfg
        lib, meta = self.scale_library(tracks, crlf)
        playlist = next(p for p in meta["playlists"] if p["name"] == BENCH_PLAYLIST)
        _, count = self.run(["grep", "-c", "<key>Location</key>", lib], env=self.grep_env)
        self.check(int(count) == meta["tracks"], "grep counts %s Location lines" % count.strip())

        def resolve():
            return self.engine_run("resolve", lib, playlist["xml_name"])[0]

        def grep():
            return self.run(["grep", "-c", "<key>Location</key>", lib], env=self.grep_env)[0]

        def listing():
            return self.engine_run("list", lib)[0]

        ends = "CR LF" if crlf else "LF"
        self.log("timing resolution and ListPlaylists against grep at %d tracks, %s ..." % (tracks, ends))
        ours, theirs = map(statistics.median, self.alternate([resolve, grep], cfg["reps"]))
        listed, theirs2 = map(statistics.median, self.alternate([listing, grep], cfg["reps"]))
        key = "%d_%s" % (tracks, "crlf" if crlf else "lf")
        self.results["resolve_vs_grep_" + key] = [ours, theirs]
        self.results["list_vs_grep_" + key] = [listed, theirs2]
        self.row("1" + number, "Resolution: read %s tracks (%s) + decode %s items, vs the same grep"
                 % (format(tracks, ","), ends, format(playlist["items"], ",")), "%.3f s" % ours, "%.3f s" % theirs,
                 "%.2f× grep" % (ours / theirs), "≤ %.1f× grep" % factor, ours <= factor * theirs)
        self.row("3" + number, "ListPlaylists on the same library (%s) vs the same grep" % ends,
                 "%.3f s" % listed, "%.3f s" % theirs2, "%.2f× grep" % (listed / theirs2),
                 "≤ %.1f× grep" % factor, listed <= factor * theirs2)

    def measure_line_ends_and_size(self):
        cfg = self.cfg
        largest = max(cfg["scale_tracks"])
        self.measure_against_grep("c", cfg["tracks"], True, 1.0)
        if largest > cfg["tracks"]:
            self.measure_against_grep("m", largest, False, 1.1)
            self.measure_against_grep("mc", largest, True, 1.1)

    def measure_resolution_scaling(self):
        for crlf in (False, True):
            self.measure_resolution_scaling_of(crlf)

    def measure_resolution_scaling_of(self, crlf):
        cfg = self.cfg
        # The playlist grows with the library (a tenth of its tracks), so that
        # a cost linear in lines and items gives the same time per line at
        # every size; a fixed playlist would make the small library look slow.
        libraries = [(tracks, *self.scale_library(tracks, crlf)) for tracks in cfg["scale_tracks"]]

        def resolver(lib, meta):
            playlist = next(p for p in meta["playlists"] if p["name"] == BENCH_PLAYLIST)

            def run():
                _, result = self.engine_run("resolve", lib, playlist["xml_name"])
                if result["entries"] != playlist["items"] or result["empty"]:
                    raise Disagreement("%s: %d entries (%d empty), the library has %d items"
                                       % (lib, result["entries"], result["empty"], playlist["items"]))
                return result["seconds"]
            return run

        self.log("timing resolution at %s tracks ..." % ", ".join(format(t, ",") for t in cfg["scale_tracks"]))
        times = self.alternate([resolver(lib, meta) for _, lib, meta in libraries], cfg["reps"])
        per_line = []
        for (tracks, lib, meta), t in zip(libraries, times):
            lines = next(p["end_line"] for p in meta["playlists"] if p["name"] == BENCH_PLAYLIST)
            per_line.append(statistics.median(t) / lines * 1e9)
        spread = max(per_line) / min(per_line)
        self.results["resolve_ns_per_line" + ("_crlf" if crlf else "")] = dict(zip(cfg["scale_tracks"], per_line))
        self.row("6c" if crlf else "6a", "Resolution time per library line read at %s tracks (playlist: a tenth of them%s)"
                 % (" / ".join(format(t, ",") for t in cfg["scale_tracks"]), ", CR LF" if crlf else ""),
                 " / ".join("%.0f ns" % v for v in per_line), "", "max/min %.2f" % spread,
                 "within ±30%", spread <= 1.3)

    def measure_update_scaling(self):
        cfg = self.cfg
        out = self.path("master-entries.txt")
        master = self.meta["playlists"][0]  # the library's own playlist of all tracks
        self.engine_run("resolve", self.lib, master["xml_name"], "--print", out)
        with open(out, "rb") as f:
            all_entries = f.read().split(b"\n")[:-1]
        worlds = []
        for letter, count in zip("GHI", cfg["scale_entries"]):
            chosen = all_entries[:count]
            self.check(len(chosen) == count, "the master playlist has only %d entries" % len(all_entries))
            root = self.path("scale-%s" % letter.lower())
            folder = os.path.join(root, SUBDIR)
            os.makedirs(folder)
            # A file of the source's size, as a sync leaves it (a file of
            # another size would be another recording, copied again).
            for e in chosen:
                source = os.path.join(self.path("c"), self.native_relative(e))
                size = os.path.getsize(source) if os.path.isfile(source) else 0
                with open(os.path.join(folder, self.file_name(e).decode("cp1252")), "wb") as f:
                    f.truncate(size)
            with open(os.path.join(root, ".index.dat"), "wb") as f:
                f.write(self.expected_index(chosen))
            self.map_drive(letter, root)
            entries = self.entries_file("scale-%d.txt" % count, chosen)
            worlds.append((count, letter, root, entries))

        def updater(count, letter, root, entries):
            def run():
                _, result = self.engine_run("update", entries, letter + ":", SUBDIR + "\\")
                if result["not_copied"]:
                    raise Disagreement("update of %d entries: %d not copied" % (count, result["not_copied"]))
                return result["seconds"]
            return run

        states = [self.player_state(root) for _, _, root, _ in worlds]
        self.log("timing updates of %s entries ..." % ", ".join(format(c, ",") for c in cfg["scale_entries"]))
        times = self.alternate([updater(*w) for w in worlds], cfg["reps"])
        for (count, _, root, _), state in zip(worlds, states):
            self.check(self.player_state(root) == state, "an update of %d entries changed the player" % count)
            shutil.rmtree(root)
        per_entry = [statistics.median(t) / c * 1e6 for t, c in zip(times, cfg["scale_entries"])]
        spread = max(per_entry) / min(per_entry)
        self.results["update_us_per_entry"] = dict(zip(cfg["scale_entries"], per_entry))
        self.row("6b", "Update (nothing to do) time per entry at %s entries"
                 % " / ".join(format(c, ",") for c in cfg["scale_entries"]),
                 " / ".join("%.2f µs" % v for v in per_entry), "", "max/min %.2f" % spread,
                 "within ±30%", spread <= 1.3)

    def measure_memory(self):
        for crlf in (False, True):
            self.measure_memory_of(crlf)

    def peak_resident(self, lib, playlist, items):
        """The peak resident size in bytes of one whole resolving process, as
        GNU time reports it (its "Maximum resident set size"). Not from this
        process's own wait4: a child's figure starts from the resident size of
        the process it was forked from, which here is a Python with a plistlib
        library behind it; GNU time is a small process."""
        peak = self.path("peak-kib.txt")
        _, out = self.run([TIME, "-f", "%M", "-o", peak, self.engine, "resolve", self.windows(lib), playlist])
        result = json.loads(out)
        self.check(result["entries"] == items and result["empty"] == 0, "%s: %d entries (%d empty), the library "
                   "has %d items" % (lib, result["entries"], result["empty"], items))
        with open(peak, encoding="utf-8") as f:
            return int(f.read().split()[-1]) * 1024

    def measure_memory_of(self, crlf):
        # The baseline: the same driver resolving a playlist of the same name
        # in a library without tracks (same head, same playlists, no items),
        # with the same line ends. It pays for the process, the code and the
        # drive table, which do not grow with the library.
        empty, empty_meta = self.generate("empty%s" % ("-crlf" if crlf else ""), 0, *(["--crlf"] if crlf else []))
        empty_playlist = next(p for p in empty_meta["playlists"] if p["name"] == BENCH_PLAYLIST)
        growths, ratios, peaks, bases = [], [], [], []
        for tracks in self.cfg["scale_tracks"]:
            lib, meta = self.scale_library(tracks, crlf)
            playlist = next(p for p in meta["playlists"] if p["name"] == BENCH_PLAYLIST)

            def resolving():
                return self.peak_resident(lib, playlist["xml_name"], playlist["items"])

            def baseline():
                return self.peak_resident(empty, empty_playlist["xml_name"], 0)

            # Alternating, after a warm-up round, as the timings are.
            full, base = map(statistics.median, self.alternate([resolving, baseline], self.cfg["reps"]))
            growth = full - base
            peaks.append(full)
            bases.append(base)
            growths.append(growth)
            ratios.append(growth / meta["location_bytes"])
        ends = "CR LF" if crlf else "LF"
        self.results["memory_growth_" + ends.replace(" ", "").lower()] = dict(
            zip(self.cfg["scale_tracks"], zip(growths, ratios, peaks, bases)))
        self.row("7c" if crlf else "7", "Peak resident size of the resolving process (playlist: a tenth) less that "
                 "of the same driver on an empty library, vs the bytes of all location texts, at %s tracks (%s)"
                 % (" / ".join(format(t, ",") for t in self.cfg["scale_tracks"]), ends),
                 " / ".join("%.1f MB" % (g / 1e6) for g in growths), " / ".join("%.1f MB" % (b / 1e6) for b in bases),
                 " / ".join("%.2f×" % r for r in ratios), "≤ 1.0× each", max(ratios) <= 1.0)

    # --- report ------------------------------------------------------------

    def table(self):
        lines = ["| # | Measure | MelodropPC | Reference | Ratio | Target | Verdict |",
                 "|---|---|---|---|---|---|---|"]
        for r in self.rows:
            lines.append("| %s | %s | %s | %s | %s | %s | %s |" % r)
        return "\n".join(lines)

    def run_all(self):
        self.setup()
        self.log("checking that the engine agrees with plistlib ...")
        library = self.agree_resolution(self.lib, self.meta)
        self.agree_listing(library)
        del library
        self.load_entries()
        for name in MEASURES:
            if not self.args.only or name in self.args.only:
                getattr(self, "measure_" + name)()
        self.drop_scale_libraries()


# In the order they run; --only picks some of them.
MEASURES = ["resolution", "music_folder_absent", "line_ends_and_size", "noop_update", "copy", "small_copy",
            "resolution_scaling",
            "update_scaling", "memory"]


def machine():
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    return "%s, %d cores, %.0f GiB RAM" % (cpu, os.cpu_count() or 0, mem)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--reps", type=int, default=0)
    parser.add_argument("--json")
    parser.add_argument("--strict", action="store_true", help="exit 1 when a target is missed")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--only", action="append", choices=MEASURES,
                        help="run only this measure (repeatable); the agreement checks always run")
    args = parser.parse_args()

    bench = Bench(args)
    started = time.perf_counter()
    try:
        bench.run_all()
    except Disagreement as e:
        print("bench: DISAGREEMENT: %s" % e, file=sys.stderr)
        return 1
    except RuntimeError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 1
    mode = "quick run (agreement only, figures not meaningful)" if args.quick else "full run"
    print("MelodropPC benchmark, %s, %d repetitions (A B A B, medians), %.0f s" % (
        mode, bench.cfg["reps"], time.perf_counter() - started))
    print("Machine: %s" % machine())
    print()
    print(bench.table())
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(bench.results, f, indent=2)
    if bench.failures:
        print("\nTargets missed: %d" % len(bench.failures))
        if args.strict:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
