#!/usr/bin/env python3
"""Whole-file mutation campaign: mutated fixture drawings through the converter.

Each run takes a fixture drawing, applies a few mutations (bit flips, byte runs, truncation,
planted 0xFFFFFFFF / 0x7FFFFFFF counts, duplicated and zeroed ranges) chosen by a seeded
generator, and runs the program on it. A run passes when it ends within the time limit with
exit 0 or 1, prints exactly one JSON line whose "ok" agrees with the exit status, reports no
sanitizer error and stays under the resident-memory limit. Failing inputs are saved with a
note of what failed; run i of seed s is always the same input, so any failure can be redone.

    tests/fuzz/campaign.py [--program build/test/vemla-planex] [--runs 1000] [--jobs 3]
                           [--seed 1] [--first 0] [--seconds 0] [--out build/campaign]
                           [--per-release 4] [--max-size 400000] [--leak-every 10]

Every run is recorded in OUT/runs.jsonl as it ends and OUT/summary.json is rewritten every 100
runs (exit codes, failures by kind, slowest run, peak resident memory); starting the same
command again resumes where it stopped. Failing inputs are kept as OUT/NAME.dwg beside a note.
"""
import argparse
import json
import os
import pathlib
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
COUNTS = (b"\xff\xff\xff\xff", b"\xff\xff\xff\x7f")


def mutate(data: bytes, rng: random.Random) -> tuple[bytes, list[str]]:
    b = bytearray(data)
    notes = []
    for _ in range(rng.randint(1, 4)):
        if not b:
            break
        kind = rng.choice(("flip", "flip", "run", "truncate", "count", "count", "duplicate", "zero"))
        at = rng.randrange(len(b))
        if kind == "flip":
            n = rng.randint(1, 16)
            for _ in range(n):
                i = rng.randrange(len(b))
                b[i] ^= 1 << rng.randrange(8)
            notes.append(f"flip{n}")
        elif kind == "run":
            n = rng.randint(1, 256)
            v = rng.choice((0x00, 0xFF, rng.randrange(256)))
            b[at:at + n] = bytes([v]) * len(b[at:at + n])
            notes.append(f"run@{at:x}+{n}={v:02x}")
        elif kind == "truncate":
            del b[at:]
            notes.append(f"cut@{at:x}")
        elif kind == "count":
            c = rng.choice(COUNTS)
            b[at:at + 4] = c[:len(b[at:at + 4])]
            notes.append(f"count@{at:x}={c[::-1].hex()}")
        elif kind == "duplicate":
            n = rng.randint(1, 4096)
            src = bytes(b[at:at + n])
            to = rng.randrange(len(b))
            if rng.random() < 0.5:
                b[to:to] = src
            else:
                b[to:to + len(src)] = src
            notes.append(f"dup@{at:x}+{len(src)}->{to:x}")
        else:
            n = rng.randint(1, 4096)
            b[at:at + n] = bytes(len(b[at:at + n]))
            notes.append(f"zero@{at:x}+{n}")
    return bytes(b), notes


def run_one(program, data, time_limit, workdir, leaks=True):
    """Runs the program once; returns (exit status, stdout, stderr, timed out, seconds, max RSS KiB)."""
    inp, out = workdir / "in.dwg", workdir / "out.dxf"
    inp.write_bytes(data)
    env = dict(os.environ)
    # A runaway run is stopped well before it can starve the machine; it still fails the 1 GiB check.
    env.setdefault("ASAN_OPTIONS", f"detect_leaks={int(leaks)}:hard_rss_limit_mb=3072")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    env.setdefault("DREVANTO_THREADS", "2")
    start = time.monotonic()
    with open(workdir / "stdout", "wb") as so, open(workdir / "stderr", "wb") as se:
        p = subprocess.Popen([program, "-o", str(out), str(inp)], stdout=so, stderr=se, env=env,
                             start_new_session=True)
    timed_out = threading.Event()

    def kill():
        timed_out.set()
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    timer = threading.Timer(time_limit, kill)
    timer.start()
    _, status, usage = os.wait4(p.pid, 0)  # reaped here, so the resource usage is this run's
    timer.cancel()
    p.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    return (p.returncode, (workdir / "stdout").read_bytes(), (workdir / "stderr").read_bytes(), timed_out.is_set(),
            seconds, usage.ru_maxrss)


def check(rc, stdout, stderr, timed_out, maxrss_kib, rss_limit_kib):
    if timed_out:
        return "timeout"
    if rc not in (0, 1):
        return f"exit {rc}"
    err = stderr.decode("utf-8", "replace")
    if "AddressSanitizer" in err or "runtime error:" in err or "LeakSanitizer" in err:
        return "sanitizer"
    lines = stdout.decode("utf-8", "replace").splitlines()
    if len(lines) != 1:
        return f"{len(lines)} output lines"
    try:
        j = json.loads(lines[0])
    except ValueError:
        return "not json"
    if j.get("ok") is not (rc == 0):
        return "ok disagrees with exit status"
    if maxrss_kib > rss_limit_kib:
        return f"rss {maxrss_kib // 1024} MiB"
    return None


def pick_fixtures(root: pathlib.Path, per_release: int, max_size: int) -> list[pathlib.Path]:
    """The smallest drawings of each release folder, small ones run fastest; every release keeps
    at least its smallest drawing, however large."""
    chosen = []
    for folder in sorted(d for d in root.iterdir() if d.is_dir()):
        drawings = sorted(folder.rglob("*.dwg"), key=lambda p: (p.stat().st_size, p.name))
        if not drawings:
            continue
        small = [p for p in drawings if p.stat().st_size <= max_size][:per_release]
        chosen += small or drawings[:1]
    return chosen


class Tally:
    """Counts, extremes and failures of a campaign, rebuilt from its run records on resume."""

    def __init__(self):
        self.runs = 0
        self.exits = {}
        self.verdicts = {}
        self.failures = 0
        self.slowest = {"seconds": 0.0}
        self.peak_rss = {"mib": 0}
        self.done = set()

    def add(self, rec):
        self.done.add(rec["run"])
        self.runs += 1
        key = "timeout" if rec["timed_out"] else str(rec["exit"])
        self.exits[key] = self.exits.get(key, 0) + 1
        if rec["verdict"]:
            self.failures += 1
            v = rec["verdict"].split(" ")[0]
            self.verdicts[v] = self.verdicts.get(v, 0) + 1
        if rec["seconds"] > self.slowest["seconds"]:
            self.slowest = {"seconds": rec["seconds"], "run": rec["run"], "fixture": rec["fixture"]}
        if rec["rss_mib"] > self.peak_rss["mib"]:
            self.peak_rss = {"mib": rec["rss_mib"], "run": rec["run"], "fixture": rec["fixture"]}

    def summary(self, **extra):
        return dict(runs=self.runs, exits=dict(sorted(self.exits.items())), failures=self.failures,
                    verdicts=self.verdicts, slowest=self.slowest, peak_rss=self.peak_rss, **extra)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=str(ROOT / "build" / "test" / "vemla-planex"))
    ap.add_argument("--fixtures", default=str(ROOT.parent / "shared" / "fixtures" / "dwg"))
    ap.add_argument("--runs", type=int, default=1000)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--per-release", type=int, default=4, help="smallest drawings used per release")
    ap.add_argument("--max-size", type=int, default=400_000, help="largest fixture used, in bytes "
                    "(a release with none that small keeps its smallest)")
    # The leak check at exit costs about as much as converting a small drawing.
    ap.add_argument("--leak-every", type=int, default=10, help="check for leaks on every Nth run")
    ap.add_argument("--time-limit", type=float, default=30.0)
    ap.add_argument("--rss-limit-mib", type=int, default=1024)
    ap.add_argument("--seconds", type=float, default=0, help="stop starting runs after this long (0: no limit)")
    ap.add_argument("--out", default=str(ROOT / "build" / "campaign"))
    a = ap.parse_args()

    fixtures = pick_fixtures(pathlib.Path(a.fixtures), a.per_release, a.max_size) \
        if pathlib.Path(a.fixtures).is_dir() else []
    if not fixtures:
        print(f"campaign: no fixture drawings under {a.fixtures}", file=sys.stderr)
        return 77
    blobs = {p: p.read_bytes() for p in fixtures}
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    # Every finished run is one line of runs.jsonl; a campaign started again with the same
    # --out, --seed and fixtures skips the runs recorded there and goes on with the rest.
    records = out / "runs.jsonl"
    tally = Tally()
    if records.exists():
        for line in records.read_text().splitlines():
            try:
                tally.add(json.loads(line))
            except (ValueError, KeyError):
                pass  # a line cut short when the last campaign was stopped
    # A copy, so that a rebuild during the campaign cannot pull the program away.
    program = out / "program"
    if not (program.exists() and tally.runs):
        shutil.copy2(a.program, program)
    a.program = str(program)
    print(f"campaign: {len(fixtures)} drawings ({', '.join(f'{p.parent.name}/{p.name}' for p in fixtures)}),"
          f" runs {a.first}..{a.first + a.runs - 1}, {len(tally.done)} already done", flush=True)
    lock = threading.Lock()
    log = open(records, "a")
    started = time.monotonic()
    deadline = started + a.seconds if a.seconds > 0 else None
    todo = iter([i for i in range(a.first, a.first + a.runs) if i not in tally.done])

    def write_summary():
        tmp = out / "summary.json.tmp"
        tmp.write_text(json.dumps(tally.summary(
            seed=a.seed, first=a.first, planned=a.runs, fixtures=[str(p) for p in fixtures],
            updated=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())), indent=1) + "\n")
        tmp.replace(out / "summary.json")

    def job(i):
        rng = random.Random(a.seed * 1_000_003 + i)
        fixture = rng.choice(fixtures)
        data, notes = mutate(blobs[fixture], rng)
        with tempfile.TemporaryDirectory(prefix="campaign-") as tmp:
            rc, stdout, stderr, timed_out, seconds, maxrss = run_one(a.program, data, a.time_limit, pathlib.Path(tmp),
                                                                 leaks=i % max(a.leak_every, 1) == 0)
        verdict = check(rc, stdout, stderr, timed_out, maxrss, a.rss_limit_mib * 1024)
        rec = {"run": i, "fixture": f"{fixture.parent.name}/{fixture.name}", "mutations": notes, "exit": rc,
               "timed_out": timed_out, "seconds": round(seconds, 3), "rss_mib": maxrss // 1024,
               "verdict": verdict}
        with lock:
            if verdict:
                name = f"s{a.seed}-r{i}-{fixture.parent.name}-{fixture.stem}"
                (out / f"{name}.dwg").write_bytes(data)
                (out / f"{name}.txt").write_text(
                    f"{verdict}\nfixture {fixture}\nmutations {' '.join(notes)}\nexit {rc}\n"
                    f"stdout {stdout.decode('utf-8', 'replace')}\nstderr (tail)\n"
                    f"{stderr.decode('utf-8', 'replace')[-6000:]}\n")
                print(f"run {i}: {verdict} ({fixture.parent.name}/{fixture.name}, {' '.join(notes)})", flush=True)
            log.write(json.dumps(rec) + "\n")
            log.flush()
            tally.add(rec)
            if tally.runs % 100 == 0:
                write_summary()
            if tally.runs % 1000 == 0:
                rate = tally.runs / max(time.monotonic() - started, 1e-9)
                print(f"campaign: {json.dumps(tally.summary())} ({rate:.1f} runs/s this start)", flush=True)

    def worker():
        while True:
            with lock:
                i = next(todo, None)
            if i is None or (deadline is not None and time.monotonic() > deadline):
                return
            job(i)

    threads = [threading.Thread(target=worker) for _ in range(a.jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    log.close()
    write_summary()
    print("campaign: " + json.dumps(tally.summary()))
    return 1 if tally.failures else 0


if __name__ == "__main__":
    sys.exit(main())
