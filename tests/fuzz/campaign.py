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
"""
import argparse
import concurrent.futures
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


def run_one(program, data, time_limit, workdir):
    """Runs the program once; returns (exit status, stdout, stderr, timed out, seconds, max RSS KiB)."""
    inp, out = workdir / "in.dwg", workdir / "out.dxf"
    inp.write_bytes(data)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=str(ROOT / "build" / "test" / "vemla-planex"))
    ap.add_argument("--fixtures", default=str(ROOT.parent / "shared" / "fixtures" / "dwg"))
    ap.add_argument("--runs", type=int, default=1000)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-size", type=int, default=400_000, help="largest fixture used, in bytes")
    ap.add_argument("--time-limit", type=float, default=30.0)
    ap.add_argument("--rss-limit-mib", type=int, default=1024)
    ap.add_argument("--seconds", type=float, default=0, help="stop starting runs after this long (0: no limit)")
    ap.add_argument("--out", default=str(ROOT / "build" / "campaign"))
    a = ap.parse_args()

    fixtures = sorted(p for p in pathlib.Path(a.fixtures).rglob("*.dwg") if p.stat().st_size <= a.max_size)
    if not fixtures:
        print(f"campaign: no fixture drawings under {a.fixtures}", file=sys.stderr)
        return 77
    blobs = {p: p.read_bytes() for p in fixtures}
    out = pathlib.Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    # A copy, so that a rebuild during the campaign cannot pull the program away.
    program = out / "program"
    shutil.copy2(a.program, program)
    a.program = str(program)
    lock = threading.Lock()
    tally = {"runs": 0, "exit0": 0, "exit1": 0, "failures": 0, "slowest": 0.0, "max_rss_mib": 0}

    deadline = time.monotonic() + a.seconds if a.seconds > 0 else None

    def job(i):
        if deadline is not None and time.monotonic() > deadline:
            return
        rng = random.Random(a.seed * 1_000_003 + i)
        fixture = rng.choice(fixtures)
        data, notes = mutate(blobs[fixture], rng)
        with tempfile.TemporaryDirectory(prefix="campaign-") as tmp:
            rc, stdout, stderr, timed_out, seconds, maxrss = run_one(a.program, data, a.time_limit, pathlib.Path(tmp))
        verdict = check(rc, stdout, stderr, timed_out, maxrss, a.rss_limit_mib * 1024)
        with lock:
            tally["runs"] += 1
            if rc == 0:
                tally["exit0"] += 1
            elif rc == 1:
                tally["exit1"] += 1
            tally["slowest"] = round(max(tally["slowest"], seconds), 2)
            tally["max_rss_mib"] = max(tally["max_rss_mib"], maxrss // 1024)
            if verdict:
                tally["failures"] += 1
                name = f"s{a.seed}-r{i}-{fixture.parent.name}-{fixture.stem}"
                (out / f"{name}.dwg").write_bytes(data)
                (out / f"{name}.txt").write_text(
                    f"{verdict}\nfixture {fixture}\nmutations {' '.join(notes)}\nexit {rc}\n"
                    f"stdout {stdout.decode('utf-8', 'replace')}\nstderr (tail)\n"
                    f"{stderr.decode('utf-8', 'replace')[-6000:]}\n")
                print(f"run {i}: {verdict} ({fixture.parent.name}/{fixture.name}, {' '.join(notes)})", flush=True)
            if tally["runs"] % 500 == 0:
                print(f"campaign: {tally}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        list(pool.map(job, range(a.first, a.first + a.runs)))
    print("campaign: " + json.dumps(tally))
    return 1 if tally["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
