#!/usr/bin/env python3
"""Runs several commands in turn, one run of each per round, and prints each one's median wall
time. The machine's speed drifts from minute to minute (fresh pages cost more or less), so runs of
one command after another, as hyperfine makes them, can favour whichever ran in the faster minute;
taking turns gives every command the same minutes.

    benchmarks/interleaved_medians.py ROUNDS 'VAR=1 PROGRAM ARGS...' 'PROGRAM ARGS...' ...

Leading NAME=VALUE words of a command are set in its environment. PAUSE=SECONDS in this script's
own environment waits that long before every run, so that work a run leaves to a child process
(freeing a replaced output file, or the memory of a process that ended first) is not charged to
the run after it.
"""
import os
import statistics
import subprocess
import sys
import time


def split(command):
    env = dict(os.environ)
    words = command.split()
    while words and "=" in words[0]:
        name, value = words[0].split("=", 1)
        env[name] = value
        words = words[1:]
    return words, env


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = [split(c) for c in sys.argv[2:]]
    times = [[] for _ in commands]
    pause = float(os.environ.get("PAUSE", "0"))
    for _ in range(rounds):
        for (words, env), taken in zip(commands, times):
            if pause > 0:
                time.sleep(pause)
            start = time.perf_counter()
            subprocess.run(words, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            taken.append(time.perf_counter() - start)
    for command, taken in zip(sys.argv[2:], times):
        print(f"{statistics.median(taken) * 1000:9.2f} ms  {command}")


if __name__ == "__main__":
    main()
