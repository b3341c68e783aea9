#!/usr/bin/env python3
"""Fuzzes every target (or those named) until each has run GOAL executions and SECONDS.

    tests/fuzz/schedule.py [--slots 8] [--chunk 600] [--goal 1000000] [--seconds 600]
                           [--out build/fuzz/schedule] [--report] [TARGET...]

Needs the fuzz build that ./fuzz makes (run `./fuzz TARGET 1` once). The built targets are
copied to OUT/bin first, so a rebuild while this runs does not change the code under test.
SLOTS fuzzing processes run at once, each for CHUNK seconds on one target, niced: a free slot
takes first a target no slot is fuzzing, then the one with the most left to do (by its own
rate so far). The processes of one target share its corpus (build/fuzz/runs/TARGET/corpus).

Every chunk is recorded in OUT/ledger.jsonl as it ends, with a digest of the target's binary;
starting again resumes from it, and only chunks of the binary now in OUT/bin count (after a
change of the code its targets start from nothing). --report prints the totals per target. A slow input (over 1 s) or a timeout (over 5 s) that
replays three times alone in under 0.5 s was the machine's stall, not the input's: it is moved
to OUT/stalls and logged. Any other artifact is a finding: it stays in OUT/TARGET/artifacts,
the target gets no more chunks, and --report lists it.
"""
import argparse
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
BUILD = ROOT / "build" / "fuzz"
ASAN = "allocator_release_to_os_interval_ms=-1:quarantine_size_mb=16"


def all_targets() -> list[str]:
    return sorted(p.stem for p in (HERE / "targets").glob("*.cpp"))


def max_len(target: str) -> int:
    # As ./fuzz: twice the largest seed, 4 KiB to 64 KiB unless a seed is larger.
    sizes = [p.stat().st_size for p in (HERE / "corpus" / target).glob("*") if p.is_file()]
    largest = max(sizes, default=0)
    return max(largest, max(4096, min(65536, largest * 2)))


class Ledger:
    def __init__(self, path: pathlib.Path):
        self.path = path
        self.lock = threading.Lock()

    def records(self) -> list[dict]:
        if not self.path.exists():
            return []
        return [json.loads(line) for line in self.path.read_text().splitlines() if line.strip()]

    def add(self, rec: dict) -> None:
        with self.lock, self.path.open("a") as f:
            f.write(json.dumps(rec) + "\n")

    def totals(self, builds: dict[str, str]) -> dict[str, dict]:
        tot = {t: dict(execs=0, secs=0.0, first=None, last=None, cov=None, ft=None, findings=[]) for t in builds}
        for r in self.records():
            a = tot.get(r["target"])
            if a is None or r.get("build") != builds[r["target"]]:
                continue
            a["execs"] += r["execs"]
            a["secs"] += r["secs"]
            a["first"] = r["start"] if a["first"] is None else min(a["first"], r["start"])
            a["last"] = r["end"] if a["last"] is None else max(a["last"], r["end"])
            if r.get("cov") is not None:
                a["cov"], a["ft"] = max(a["cov"] or 0, r["cov"]), max(a["ft"] or 0, r["ft"])
            a["findings"] += r["findings"]
        return tot


def left(a: dict, goal: int, seconds: int) -> float:
    """Seconds of one process still needed: for the executions at the target's own rate, and
    for the time, both as process time and as wall-clock span."""
    span = (a["last"] - a["first"]) if a["first"] is not None else 0
    if a["execs"] >= goal and a["secs"] >= seconds and span >= seconds:
        return 0
    rate = a["execs"] / a["secs"] if a["secs"] > 0 else 100.0
    return max(max(0, goal - a["execs"]) / max(rate, 1e-3), seconds - a["secs"], seconds - span, 1)


def digest(path: pathlib.Path) -> str:
    h = hashlib.sha1()
    with path.open("rb") as f:
        while block := f.read(1 << 20):
            h.update(block)
    return h.hexdigest()[:16]


def builds_in(out: pathlib.Path, targets: list[str]) -> dict[str, str]:
    return {t: digest(out / "bin" / f"fuzz_{t}") if (out / "bin" / f"fuzz_{t}").exists() else "" for t in targets}


def replays_fast(binary: pathlib.Path, path: pathlib.Path) -> bool:
    for _ in range(3):
        r = subprocess.run([str(binary), str(path)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           errors="replace", env=dict(os.environ, ASAN_OPTIONS=ASAN))
        m = re.search(r"Executed .* in (\d+) ms", r.stdout)
        if r.returncode != 0 or not m or int(m.group(1)) > 500:
            return False
    return True


class Scheduler:
    def __init__(self, args, targets):
        self.args = args
        self.targets = targets
        self.out = pathlib.Path(args.out)
        self.ledger = Ledger(self.out / "ledger.jsonl")
        self.lock = threading.Lock()
        self.running = {t: 0 for t in targets}
        self.builds = builds_in(self.out, targets)
        self.blocked = {t for t, a in self.ledger.totals(self.builds).items() if a["findings"]}

    def pick(self) -> str | None:
        tot = self.ledger.totals(self.builds)
        todo = {t: left(tot[t], self.args.goal, self.args.seconds) for t in self.targets if t not in self.blocked}
        live = [t for t, n in todo.items() if n > 0]
        idle = [(todo[t], t) for t in live if self.running[t] == 0]
        if idle:
            return max(idle)[1]
        busy = [(todo[t] - self.running[t] * self.args.chunk, t) for t in live]
        return max(busy)[1] if busy else None

    def chunk(self, target: str, slot: int) -> None:
        binary = self.out / "bin" / f"fuzz_{target}"
        corpus = BUILD / "runs" / target / "corpus"
        corpus.mkdir(parents=True, exist_ok=True)
        art = self.out / target / "artifacts"
        art.mkdir(parents=True, exist_ok=True)
        seeds = [str(d) for d in (HERE / "corpus" / target, HERE / "regressions" / target) if d.is_dir()]
        cwd = self.out / target / f"{int(time.time())}-slot{slot}"
        cwd.mkdir(parents=True)
        cmd = ["nice", "-n", "10", str(binary), str(corpus), *seeds, f"-max_total_time={self.args.chunk}",
               "-timeout=5", "-report_slow_units=1", "-malloc_limit_mb=256", "-rss_limit_mb=2048",
               f"-max_len={max_len(target)}", "-print_final_stats=1", "-entropic=0", "-purge_allocator_interval=-1",
               f"-artifact_prefix={art}/"]
        before = set(os.listdir(art))
        start = time.time()
        with (cwd / "log").open("w") as log:
            subprocess.run(cmd, cwd=cwd, stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ, ASAN_OPTIONS=ASAN))
        end = time.time()
        text = (cwd / "log").read_text(errors="replace")
        done = re.findall(r"stat::number_of_executed_units: (\d+)", text)
        execs = int(done[-1]) if done else int((re.findall(r"^#(\d+)\s", text, re.M) or ["0"])[-1])
        status = re.findall(r"cov: (\d+) ft: (\d+)", text)
        cov, ft = (int(status[-1][0]), int(status[-1][1])) if status else (None, None)
        findings = []
        for name in sorted(set(os.listdir(art)) - before):
            path = art / name
            if name.startswith(("slow-unit-", "timeout-")) and replays_fast(binary, path):
                (self.out / "stalls").mkdir(exist_ok=True)
                path.rename(self.out / "stalls" / f"{target}-{name}")
                with (self.out / "stalls.log").open("a") as f:
                    f.write(f"{time.strftime('%H:%M:%S')} {target} {name} replays fast\n")
            else:
                findings.append(name)
        self.ledger.add(dict(target=target, build=self.builds[target], execs=execs, secs=round(end - start, 1), start=round(start), end=round(end),
                             cov=cov, ft=ft, findings=findings))
        if findings:
            with self.lock:
                self.blocked.add(target)
            print(f"schedule: {target}: {', '.join(findings)} in {art}", file=sys.stderr)

    def slot(self, n: int) -> None:
        while not (self.out / "stop").exists():
            with self.lock:
                target = self.pick()
                if target is None:
                    return
                self.running[target] += 1
            try:
                self.chunk(target, n)
            finally:
                with self.lock:
                    self.running[target] -= 1

    def run(self) -> None:
        threads = [threading.Thread(target=self.slot, args=(i,)) for i in range(self.args.slots)]
        for th in threads:
            th.start()
            time.sleep(1)  # their corpus loads do not all start at once
        for th in threads:
            th.join()


def report(out: pathlib.Path, targets: list[str], goal: int, seconds: int) -> int:
    tot = Ledger(out / "ledger.jsonl").totals(builds_in(out, targets))
    print(f"{'target':18} {'executions':>11} {'process s':>10} {'span s':>8} {'cov':>6} {'ft':>7}  state")
    unmet = 0
    for t in targets:
        a = tot[t]
        span = (a["last"] - a["first"]) if a["first"] is not None else 0
        state = ("FINDING " + " ".join(a["findings"])) if a["findings"] else (
            "met" if left(a, goal, seconds) == 0 else "not met")
        unmet += state != "met"
        print(f"{t:18} {a['execs']:>11,} {a['secs']:>10.0f} {span:>8.0f} {a['cov'] or '-':>6} {a['ft'] or '-':>7}  {state}")
    return 1 if unmet else 0


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("targets", nargs="*")
    ap.add_argument("--slots", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--chunk", type=int, default=600)
    ap.add_argument("--goal", type=int, default=1_000_000)
    ap.add_argument("--seconds", type=int, default=600)
    ap.add_argument("--out", default=str(BUILD / "schedule"))
    ap.add_argument("--report", action="store_true")
    args = ap.parse_args()
    targets = args.targets or all_targets()
    unknown = sorted(set(targets) - set(all_targets()))
    if unknown:
        print(f"schedule: no target {' '.join(unknown)} (./fuzz list)", file=sys.stderr)
        return 2
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    if args.report:
        return report(out, targets, args.goal, args.seconds)
    if not (BUILD / "build.ninja").exists():
        print("schedule: no fuzz build; run ./fuzz TARGET 1 once", file=sys.stderr)
        return 2
    subprocess.run(["cmake", "--build", str(BUILD), "--target", *[f"fuzz_{t}" for t in targets]], check=True)
    (out / "bin").mkdir(exist_ok=True)
    for t in targets:
        shutil.copy2(BUILD / "tests" / "fuzz" / f"fuzz_{t}", out / "bin" / f"fuzz_{t}")
    Scheduler(args, targets).run()
    return report(out, targets, args.goal, args.seconds)


if __name__ == "__main__":
    sys.exit(main())
