#!/usr/bin/env python3
"""Times qlxxref on a generated loop scope against its floor and copying.

  bench/qlxxref_bench.py [--drawings 2000] [--repeat 5] [--bin build/bin/qlxxref]
                         [--floor build/bin/rewritefloor] [--keep]

Generates a scope of DRAWINGS drawings (deep structure, loop 1) and one of a
quarter of the size, each on the same filesystem (TMPDIR). In each of
--repeat rounds three commands take turns on the scope, each after a sync:
qlxxref with the loop scope and the listing; the floor (bench's rewritefloor:
one plain safe rewrite of every drawing, no fsync, nothing else); and `cp -r`
of the same drawings. Later runs work on the drawings earlier ones rewrote,
which gives the same bytes. Prints the load average before and after, the
median times, the ratios qlxxref / floor and qlxxref / cp -r (median of the
rounds' ratios, and their range), qlxxref's peak memory, and the ratio of
the full to the quarter scope. A qlxxref run is timed from its first console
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
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, **kw)
    return time.perf_counter() - t


def run_after_banner(binary, cwd, env):
    """The run's time from its first console output (the menu, shown after
    the banner's pause) to its end, and its peak memory in bytes."""
    p = subprocess.Popen([binary], cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    p.stdin.write(b"3\n1\nY\n")
    p.stdin.close()
    p.stdout.read(1)
    start = time.perf_counter()
    while p.stdout.read(65536):
        pass
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("qlxxref failed with exit code %d" % p.returncode)
    return seconds, usage.ru_maxrss * 1024


def load():
    return "%.1f %.1f %.1f" % os.getloadavg()


def one_scope(base, drawings, binary, floor, repeat):
    """Times of `repeat` rounds in which the three commands take turns, each
    after a sync so that earlier writes do not land on the measurement."""
    root = os.path.join(base, "s%d" % drawings)
    proj = os.path.join(root, "PROJ")
    n = qlxgen.bench(proj, os.path.join(root, "c", "QPT", "SHAPE.LBR"), drawings)
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(proj) for f in fs)
    env = dict(os.environ, QPT_DRIVES="C=" + os.path.join(root, "c"))
    times = {"qlxxref": [], "floor": [], "cp": []}
    memory = []
    copy = os.path.join(root, "copy")

    def run_qlxxref():
        seconds, peak = run_after_banner(binary, proj, env)
        memory.append(peak)
        return seconds

    commands = [("qlxxref", run_qlxxref),
                ("floor", lambda: timed([floor, os.path.join(proj, "L1")])),
                ("cp", lambda: timed(["cp", "-r", os.path.join(proj, "L1"), copy]))]
    for k in range(repeat):
        for name, command in commands[k % 3:] + commands[:k % 3]:
            os.sync()
            times[name].append(command())
            if name == "cp":
                shutil.rmtree(copy)
    return n, size, times, max(memory)


def ratios(a, b):
    r = [x / y for x, y in zip(a, b)]
    return "%5.2f (%.2f to %.2f)" % (statistics.median(r), min(r), max(r))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--drawings", type=int, default=2000)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin", "qlxxref"))
    ap.add_argument("--floor", default=os.path.join(HERE, "..", "build", "bin", "rewritefloor"))
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    base = tempfile.mkdtemp(prefix="qlxxref-bench-")
    try:
        before = load()
        rows = []
        for drawings in (a.drawings, max(1, a.drawings // 4)):
            rows.append(one_scope(base, drawings, os.path.abspath(a.bin), os.path.abspath(a.floor), a.repeat))
        print("load average %s before, %s after; medians of %d rounds" % (before, load(), a.repeat))
        for n, size, t, peak in rows:
            med = {k: statistics.median(v) for k, v in t.items()}
            print("%5d drawings (%5.1f MB): qlxxref / floor %s, qlxxref / cp -r %s, peak memory %.0f MB"
                  % (n, size / 1e6, ratios(t["qlxxref"], t["floor"]), ratios(t["qlxxref"], t["cp"]), peak / 1e6))
            print("      qlxxref %.3f s (%.3f ms/drawing), floor %.3f s, cp -r %.3f s"
                  % (med["qlxxref"], 1000 * med["qlxxref"] / n, med["floor"], med["cp"]))
        full, quarter = (statistics.median(r[2]["qlxxref"]) for r in rows)
        print("full / quarter scope: %.2f (%d / %d drawings)" % (full / quarter, rows[0][0], rows[1][0]))
    finally:
        if a.keep:
            print("kept", base)
        else:
            shutil.rmtree(base)


if __name__ == "__main__":
    main()
