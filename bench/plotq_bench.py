#!/usr/bin/env python3
"""Times plotq's queue run against a plain loop that spawns the same programs.

  bench/plotq_bench.py [--rounds 5] [--bin-dir DIR] [--keep]

For each case (1,000 drawings; 4,000 drawings; 1,000 drawings in a folder of
10,000 files) it makes a drive C of its own (the shipped QPT and QPT2 with a
stand-in that exits at once as PAGEOUT.exe and PX.exe, so PX leaves no output
file) and a folder WORK of drawings, runs plotq on the headless backend with
the keys that pick every drawing (menu choice A, load, Enter on each, F10, no
"/S"), and runs bench/spawnloop.cpp, which spawns PAGEOUT and PX for each
drawing with the same argument vectors and does nothing else. The two take
turns in each round, the one to go first alternating, so that a change in the
machine's load falls on both. plotq's time is counted from the end of its
banner pause: the pause waits for the clock second after next, so plotq is
started just after a clock second and timed from two seconds past it. Prints,
per case, the median of the rounds'
ratios (with the lowest and highest), the same for the processor time used
(the run's and its children's: steadier on a busy machine), the median
times, and the load average before and after.

Without --bin-dir it builds plotq, exitnow and spawnloop in build-bench/ with
the default preset's settings, leaving build/ alone.
"""
import argparse
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

CASES = [("1,000 drawings", 1000, 0), ("4,000 drawings", 4000, 0),
         ("1,000 drawings in a folder of 10,000 files", 1000, 9000)]


def build():
    out = os.path.join(ROOT, "build-bench")
    subprocess.run(["cmake", "--preset", "default", "-B", out, "-DQPT_TESTS=OFF"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "--target", "plotq", "exitnow", "spawnloop"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(out, "bin")


def make_case(work, bins, drawings, others):
    c = os.path.join(work, "c")
    shutil.copytree(os.path.join(ROOT, "data", "c"), c)
    for name in ("PAGEOUT.exe", "PX.exe"):
        shutil.copy(os.path.join(bins, "exitnow"), os.path.join(c, "QPT", name))
    folder = os.path.join(c, "WORK")
    os.mkdir(folder)
    for i in range(drawings):
        with open(os.path.join(folder, "D%05d.DBF" % i), "wb") as f:
            f.write(b"drawing")
    for i in range(others):
        open(os.path.join(folder, "X%05d.TXT" % i), "wb").close()
    keys = os.path.join(work, "keys")
    with open(keys, "w") as f:
        f.write("Enter F10 " + "Enter " * drawings + 'F10 "n"\n')
    env = dict(os.environ, QPT_BACKEND="headless", QPT_KEYS=keys, QPT_DRIVES="C=" + c)
    for name in ("QPT_SCREEN_LOG", "QPT_SHELL", "QPT_LANG", "QPT_VIDEO_MODE"):
        env.pop(name, None)
    return c, folder, env


def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(argv, after_pause=False, **kw):
    """Seconds the run took, and the processor time that it and the
    programs it ran used; with after_pause, the time from the end of the
    banner pause (the start of the second clock second after the start)."""
    # Both runs start just after a clock second, after the same kind of idle
    # moment.
    fraction = time.time() % 1
    if not 0.02 <= fraction <= 0.3:
        time.sleep((1.02 - fraction) % 1)
    cpu = cpu_of_children()
    t = time.time()
    r = subprocess.run(argv, stdin=subprocess.DEVNULL, **kw)
    end = time.time()
    return end - (math.floor(t) + 2 if after_pause else t), cpu_of_children() - cpu, r


def load():
    return "%.2f %.2f %.2f" % os.getloadavg()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--bin-dir")
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    bins = os.path.abspath(args.bin_dir) if args.bin_dir else build()

    print("load average before: %s (%d processors)" % (load(), os.cpu_count()))
    for title, drawings, others in CASES:
        work = tempfile.mkdtemp(prefix="plotq-bench-")
        try:
            c, folder, env = make_case(work, bins, drawings, others)
            plotq = [os.path.join(bins, "plotq")]
            loop = [os.path.join(bins, "spawnloop"), os.path.join(c, "QPT", "PAGEOUT.exe"),
                    os.path.join(c, "QPT", "PX.exe"), str(drawings)]
            ratios, cpu_ratios, t_plotq, t_loop = [], [], [], []
            for k in range(args.rounds):
                order = [("plotq", plotq), ("loop", loop)]
                if k % 2:
                    order.reverse()
                got, cpu = {}, {}
                for name, argv in order:
                    t, cpu[name], r = timed(argv, name == "plotq", cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                    if r.returncode != 0:
                        sys.exit("%s ended with %d" % (name, r.returncode))
                    if name == "plotq" and b"Processing file %d of %d" % (drawings, drawings) not in r.stdout:
                        sys.exit("plotq did not run the whole queue")
                    if t <= 0:
                        sys.exit("plotq ended before its banner pause could have")
                    got[name] = t
                t_plotq.append(got["plotq"])
                t_loop.append(got["loop"])
                ratios.append(got["plotq"] / got["loop"])
                cpu_ratios.append(cpu["plotq"] / cpu["loop"])
            print("%s: plotq / spawn loop = %.2f (%.2f to %.2f over %d rounds), processor time %.2f"
                  " (%.2f to %.2f); plotq %.3f s, loop %.3f s"
                  % (title, statistics.median(ratios), min(ratios), max(ratios), args.rounds,
                     statistics.median(cpu_ratios), min(cpu_ratios), max(cpu_ratios),
                     statistics.median(t_plotq), statistics.median(t_loop)))
        finally:
            if args.keep:
                print("kept in", work)
            else:
                shutil.rmtree(work)
    print("load average after:  %s" % load())


if __name__ == "__main__":
    main()
