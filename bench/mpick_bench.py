#!/usr/bin/env python3
"""Times mpick's module scan against find on a generated project tree.

  bench/mpick_bench.py [--dirs 10000] [--bin build/bin/mpick] [--repeat 7] [--keep]

Generates a project of DIRS directories: loops L1.., PCUs P01.. in each, and
module directories in each PCU holding one module file (21401.MHD) and four
drawings (2140101A.DBF ...). Runs mpick on the headless backend with the key
script "Esc" (the scan, the first screen, the end) and standard output to
/dev/null, and `find -iname '*.mhd'` on the same tree, in the same run: in
each of REPEAT rounds the two take turns, the one to go first alternating,
so that a change in the machine's load falls on both. Prints the median of
the rounds' ratios (with the lowest and highest), the median times and the
load average before and after.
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


def generate(root, dirs):
    """Loops, PCUs and module directories until DIRS directories stand."""
    made = 0
    modules = 0
    for loop in range(1, 10):
        loop_dir = os.path.join(root, "L%d" % loop)
        os.mkdir(loop_dir)
        made += 1
        for pcu in range(1, 100):
            if made >= dirs:
                return made, modules
            pcu_dir = os.path.join(loop_dir, "P%02d" % pcu)
            os.mkdir(pcu_dir)
            made += 1
            for module in range(1, 100):
                if made >= dirs:
                    return made, modules
                name = "%d%02d%02d" % (loop, pcu, module)
                mod_dir = os.path.join(pcu_dir, "M%02d" % module)
                os.mkdir(mod_dir)
                made += 1
                modules += 1
                open(os.path.join(mod_dir, name + ".MHD"), "wb").close()
                for sheet in ("01", "02", "03", "04"):
                    with open(os.path.join(mod_dir, "%s%sA.DBF" % (name, sheet)), "wb") as f:
                        f.write(b"\0" * 64)
    return made, modules


def timed(argv, **kw):
    t = time.perf_counter()
    result = subprocess.run(argv, **kw)
    return time.perf_counter() - t, result


def load():
    return "%.2f %.2f %.2f" % os.getloadavg()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dirs", type=int, default=10000)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin", "mpick"))
    ap.add_argument("--repeat", type=int, default=7)
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="mpick-bench-")
    try:
        proj = os.path.join(work, "PROJ")
        os.mkdir(proj)
        made, modules = generate(proj, args.dirs - 1)   # the project directory counts too
        keys = os.path.join(work, "keys")
        with open(keys, "w") as f:
            f.write("Esc\n")
        env = dict(os.environ, QPT_BACKEND="headless", QPT_KEYS=keys, QPT_DRIVES="D=" + work)
        env.pop("QPT_SCREEN_LOG", None)
        devnull = subprocess.DEVNULL
        # Warm the directory cache.
        subprocess.run(["find", proj], stdout=devnull)
        load_before = load()
        runs = [("find", ["find", proj, "-iname", "*.mhd"], dict(stdout=devnull)),
                ("mpick", [os.path.abspath(args.bin)],
                 dict(cwd=proj, env=env, stdin=devnull, stdout=devnull, stderr=devnull))]
        times = {"find": [], "mpick": []}
        ratios = []
        for k in range(args.repeat):
            for name, argv, kw in (runs if k % 2 == 0 else runs[::-1]):
                t, r = timed(argv, **kw)
                if name == "mpick" and r.returncode != 255:
                    sys.exit("mpick ended with %d, not 255 (Esc)" % r.returncode)
                times[name].append(t)
            ratios.append(times["mpick"][-1] / times["find"][-1])
        print("tree:   %d directories, %d module files, %d drawings" % (made + 1, modules, 4 * modules))
        print("load average %s before, %s after (%d processors)" % (load_before, load(), os.cpu_count()))
        print("mpick / find = %.2f (%.2f to %.2f over %d rounds)"
              % (statistics.median(ratios), min(ratios), max(ratios), args.repeat))
        print("medians: mpick %.3f s, find %.3f s"
              % (statistics.median(times["mpick"]), statistics.median(times["find"])))
    finally:
        if args.keep:
            print("tree kept in", work)
        else:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
