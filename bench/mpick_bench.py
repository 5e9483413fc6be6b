#!/usr/bin/env python3
"""Times mpick's module scan against find on a generated project tree.

  bench/mpick_bench.py [--dirs 10000] [--bin build/bin/mpick] [--repeat 3] [--keep]

Generates a project of DIRS directories: loops L1.., PCUs P01.. in each, and
module directories in each PCU holding one module file (21401.MHD) and four
drawings (2140101A.DBF ...). Runs mpick on the headless backend with the key
script "Esc" (the scan, the first screen, the end) and standard output to
/dev/null, and `find -iname '*.mhd'` on the same tree, in the same run; prints
the best of REPEAT runs of each and their ratio.
"""
import argparse
import os
import shutil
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


def best_of(repeat, argv, **kw):
    best = None
    result = None
    for _ in range(repeat):
        t = time.perf_counter()
        result = subprocess.run(argv, **kw)
        t = time.perf_counter() - t
        best = t if best is None or t < best else best
    return best, result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dirs", type=int, default=10000)
    ap.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin", "mpick"))
    ap.add_argument("--repeat", type=int, default=3)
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
        t_find, r = best_of(args.repeat, ["find", proj, "-iname", "*.mhd"], stdout=devnull)
        t_mpick, r = best_of(args.repeat, [os.path.abspath(args.bin)], cwd=proj, env=env,
                             stdin=devnull, stdout=devnull, stderr=devnull)
        if r.returncode != 255:
            sys.exit("mpick ended with %d, not 255 (Esc)" % r.returncode)
        print("tree:   %d directories, %d module files, %d drawings" % (made + 1, modules, 4 * modules))
        print("find:   %.3f s" % t_find)
        print("mpick:  %.3f s" % t_mpick)
        print("mpick / find = %.2f" % (t_mpick / t_find))
    finally:
        if args.keep:
            print("tree kept in", work)
        else:
            shutil.rmtree(work)


if __name__ == "__main__":
    main()
