#!/usr/bin/env python3
"""Runs two qlxxref binaries on copies of one generated scope and compares
everything they leave: each drawing, the work files (verbose no_del), the log,
the listing and the console output, byte for byte.

  bench/qlxxref_compare.py --old OLD_BIN [--new build/bin/qlxxref] [--drawings 2000]

Exit code 0 when every byte agrees; else the first differing files are named.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import qlxgen  # noqa: E402


def run(binary, root):
    proj = os.path.join(root, "PROJ")
    env = dict(os.environ, QPT_DRIVES="C=" + os.path.join(root, "c"))
    r = subprocess.run([binary, "verbose", "no_del"], cwd=proj, env=env, input=b"3\n1\nY\n",
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.returncode, r.stdout


def tree(root):
    files = {}
    for d, _, fs in os.walk(root):
        for f in fs:
            p = os.path.join(d, f)
            with open(p, "rb") as h:
                files[os.path.relpath(p, root)] = h.read()
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--old", required=True)
    ap.add_argument("--new", default=os.path.join(HERE, "..", "build", "bin", "qlxxref"))
    ap.add_argument("--drawings", type=int, default=2000)
    a = ap.parse_args()
    base = tempfile.mkdtemp(prefix="qlxxref-compare-")
    try:
        gen = os.path.join(base, "gen")
        qlxgen.bench(os.path.join(gen, "PROJ"), os.path.join(gen, "c", "QPT", "SHAPE.LBR"), a.drawings)
        results = {}
        for name, binary in (("old", a.old), ("new", a.new)):
            root = os.path.join(base, name)
            shutil.copytree(gen, root)
            code, out = run(os.path.abspath(binary), root)
            results[name] = (code, out, tree(root))
        (oc, oo, ot), (nc, no, nt) = results["old"], results["new"]
        bad = [p for p in sorted(set(ot) | set(nt)) if ot.get(p) != nt.get(p)]
        if oc != nc:
            bad.insert(0, "exit code %d / %d" % (oc, nc))
        if oo != no:
            bad.insert(0, "console output")
        work = [p for p in ot if p.upper().endswith(".DAT")]
        print("%d drawings, %d files compared (%d work files), console %d bytes, exit %d"
              % (a.drawings, len(ot), len(work), len(oo), oc))
        if bad:
            print("DIFFERENT:", ", ".join(bad[:10]))
            return 1
        print("identical")
        return 0
    finally:
        shutil.rmtree(base)


if __name__ == "__main__":
    sys.exit(main())
