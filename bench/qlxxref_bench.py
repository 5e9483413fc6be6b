#!/usr/bin/env python3
"""Times qlxxref on a generated loop scope against copying the same drawings.

  bench/qlxxref_bench.py [--drawings 2000] [--bin build/bin/qlxxref] [--keep]

Generates a scope of DRAWINGS drawings (deep structure, loop 1) and one of a
quarter of the size, each on the same filesystem (TMPDIR); runs qlxxref on
each with the loop scope and the listing, and `cp -r` of the same drawings as
the baseline (medians of --repeat runs, each after a sync; the later runs
work on the drawings the earlier ones rewrote, which gives the same bytes). Prints the time per drawing, the ratio to the copy, and the
ratio of the full to the quarter scope. A run is timed from its first console
output, so the banner's 2-second pause is left out.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import qlxgen  # noqa: E402

def timed(argv, **kw):
    t = time.perf_counter()
    r = subprocess.run(argv, **kw)
    return time.perf_counter() - t, r


def run_after_banner(binary, cwd, env):
    """The run's time from its first console output (the menu, shown after
    the banner's pause) to its end."""
    p = subprocess.Popen([binary], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(b"3\n1\nY\n")
    p.stdin.close()
    p.stdout.read(1)
    start = time.perf_counter()
    while p.stdout.read(65536):
        pass
    code = p.wait()
    if code != 0:
        sys.exit("qlxxref failed with exit code %d" % code)
    return time.perf_counter() - start


def one_scope(base, drawings, binary, repeat):
    """Median times of `repeat` copies and runs, each after a sync so that
    earlier writes do not land on the measurement."""
    root = os.path.join(base, "s%d" % drawings)
    proj = os.path.join(root, "PROJ")
    n = qlxgen.bench(proj, os.path.join(root, "c", "QPT", "SHAPE.LBR"), drawings)
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(proj) for f in fs)
    env = dict(os.environ, QPT_DRIVES="C=" + os.path.join(root, "c"))
    copies, runs = [], []
    for k in range(repeat):
        os.sync()
        copy_s, _ = timed(["cp", "-r", os.path.join(proj, "L1"), os.path.join(root, "copy%d" % k)], check=True)
        copies.append(copy_s)
        os.sync()
        runs.append(run_after_banner(binary, proj, env))
    return n, size, statistics.median(copies), statistics.median(runs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--drawings", type=int, default=2000)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin", "qlxxref"))
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    base = tempfile.mkdtemp(prefix="qlxxref-bench-")
    try:
        rows = [one_scope(base, a.drawings, os.path.abspath(a.bin), a.repeat),
                one_scope(base, max(1, a.drawings // 4), os.path.abspath(a.bin), a.repeat)]
        for n, size, copy_s, run_s in rows:
            print("%5d drawings (%6.1f MB): qlxxref %7.3f s (%6.3f ms/drawing), cp -r %6.3f s, ratio %5.1f"
                  % (n, size / 1e6, run_s, 1000 * run_s / n, copy_s, run_s / copy_s))
        print("full / quarter scope: %.2f" % (rows[0][3] / rows[1][3]))
    finally:
        if a.keep:
            print("kept", base)
        else:
            shutil.rmtree(base)


if __name__ == "__main__":
    main()
