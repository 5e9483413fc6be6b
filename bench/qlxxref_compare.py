#!/usr/bin/env python3
"""Runs two qlxxref binaries on copies of one scope and compares everything
they leave: each drawing, the work files (no_del), the log, the listing, the
console output and the exit code, byte for byte, in each of several runs:
the loop scope verbose and quiet, with and without the listing, a PCU and a
module scope, and a second run over drawings a first run cross-referenced.

  bench/qlxxref_compare.py --old OLD_BIN [--new build/bin/qlxxref] [--drawings 2000 | --sample]

--sample compares on the sample project (examples/qlxxref) with the shipped
drive C. Exit code 0 when every byte agrees; else the first differing files
are named.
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

# (name, arguments, dialogue answers for a generated scope and for the
# sample, runs on the same copy)
RUNS = [
    ("loop verbose", ["verbose", "no_del"], (b"3\n1\nY\n",) * 2, 1),
    ("loop quiet", ["quiet", "no_del"], (b"3\n1\nY\n",) * 2, 1),
    ("loop, no listing", [], (b"3\n1\nN\n",) * 2, 1),
    ("PCU", ["quiet", "no_del"], (b"2\n1\n0\nY\n", b"2\n1\n2\nY\n"), 1),
    ("module", ["verbose", "no_del"], (b"1\n1\n0\n3\nY\n", b"1\n1\n1\n1\nY\n"), 1),
    ("loop twice", ["quiet", "no_del"], (b"3\n1\nY\n",) * 2, 2),
]


def run(binary, root, args, answers):
    proj = os.path.join(root, "PROJ")
    env = dict(os.environ, QPT_DRIVES="C=" + os.path.join(root, "c"))
    r = subprocess.run([binary] + args, cwd=proj, env=env, input=answers,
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


def compare(base, gen, old, new, sample):
    """Each run on fresh copies for both binaries; the names of what differs."""
    bad = []
    for name, args, both_answers, times in RUNS:
        answers = both_answers[1 if sample else 0]
        results = {}
        for who, binary in (("old", old), ("new", new)):
            root = os.path.join(base, who)
            shutil.rmtree(root, ignore_errors=True)
            shutil.copytree(gen, root)
            outs = [run(os.path.abspath(binary), root, args, answers) for _ in range(times)]
            results[who] = (outs, tree(root))
        (oo, ot), (no, nt) = results["old"], results["new"]
        diff = [p for p in sorted(set(ot) | set(nt)) if ot.get(p) != nt.get(p)]
        if [c for c, _ in oo] != [c for c, _ in no]:
            diff.insert(0, "exit code %s / %s" % ([c for c, _ in oo], [c for c, _ in no]))
        if [o for _, o in oo] != [o for _, o in no]:
            diff.insert(0, "console output")
        work = [p for p in ot if p.upper().endswith(".DAT")]
        print("%-16s %d files compared (%d work files), console %d bytes, exit %s: %s"
              % (name, len(ot), len(work), sum(len(o) for _, o in oo), [c for c, _ in oo],
                 "identical" if not diff else "DIFFERENT: " + ", ".join(diff[:10])))
        bad += diff
    return bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--old", required=True)
    ap.add_argument("--new", default=os.path.join(HERE, "..", "build", "bin", "qlxxref"))
    ap.add_argument("--drawings", type=int, default=2000)
    ap.add_argument("--sample", action="store_true")
    a = ap.parse_args()
    base = tempfile.mkdtemp(prefix="qlxxref-compare-")
    try:
        gen = os.path.join(base, "gen")
        if a.sample:
            shutil.copytree(os.path.join(HERE, "..", "examples", "qlxxref"), os.path.join(gen, "PROJ"))
            shutil.copytree(os.path.join(HERE, "..", "data", "c"), os.path.join(gen, "c"))
            print("sample project")
        else:
            qlxgen.bench(os.path.join(gen, "PROJ"), os.path.join(gen, "c", "QPT", "SHAPE.LBR"), a.drawings)
            print("%d drawings" % a.drawings)
        bad = compare(base, gen, a.old, a.new, a.sample)
        print("DIFFERENT" if bad else "identical")
        return 1 if bad else 0
    finally:
        shutil.rmtree(base)


if __name__ == "__main__":
    sys.exit(main())
