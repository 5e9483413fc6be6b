#!/usr/bin/env python3
"""Writes cross-reference inputs byte by byte: shape libraries, drawings and
module header files of the drawing cross-reference program.

  qlxgen.py example PROJECT_DIR LIBRARY_FILE   the sample project
  qlxgen.py bench DIR LIBRARY_FILE DRAWINGS    a loop scope of DRAWINGS drawings

Drawings are 16-bit little-endian words: a 128-word header whose word 5 is
1 + the words held by records, then the records (type, length, ...), padded
with zeros to whole 512-byte blocks.
"""
import os
import random
import struct
import sys

SECTOR = 512


def words_bytes(words):
    return b"".join(struct.pack("<h", w if w < 0x8000 else w - 0x10000) for w in words)


def text_words(text, nchars):
    raw = text.encode("ascii")[:nchars].ljust(nchars, b"\0")
    return [raw[i] | (raw[i + 1] << 8) for i in range(0, nchars, 2)]


# ---- shape library -------------------------------------------------------

class Shape:
    def __init__(self, name, body, origin=(0, 0)):
        self.name, self.body, self.origin = name, body, origin


def class8_body(px, py, xx, xy):
    return [px, py, xx, xy]


def class7_body(outputs, inputs, px=100, py=-20, xx=110, xy=-30):
    """Counts at words 0 and 1; reference r's point and xref place at 2 + 10(r - 1)."""
    n = max(outputs, inputs)
    body = [outputs, inputs] + [0] * (10 * (n - 1) + 4)
    for r in range(n):
        at = 2 + 10 * r
        body[at:at + 4] = [px, py - 30 * r, xx, xy - 30 * r]
    return body


def library_bytes(shapes):
    """One directory block of one sector (31 entries), then the shapes."""
    assert len(shapes) <= 31
    out = bytearray(SECTOR)
    directory = bytearray(SECTOR)
    struct.pack_into("<HHHHHHHH", directory, 0, 0, 0, 0, 0, 0, 0, 1, 0)
    shape_bytes = bytearray()
    first_shape_byte = 2 * SECTOR
    for i, s in enumerate(shapes):
        at = first_shape_byte + len(shape_bytes)
        sector, word = at // SECTOR + 1, (at % SECTOR) // 2 + 1
        entry = s.name.encode("ascii").ljust(8, b" ") + struct.pack("<HHHH", sector, word, 0, 0)
        directory[16 * (i + 1):16 * (i + 2)] = entry
        header = [0] * 15
        header[2] = 15 + len(s.body)
        header[12], header[13] = s.origin
        shape_bytes += words_bytes(header + s.body)
    out += directory + shape_bytes
    out += bytes(-len(out) % SECTOR)
    return bytes(out)


# The library of the sample project and the benchmark.
XOUT = Shape("XOUT", class8_body(-50, 0, -40, -25))    # class 8, point left of the block: output
XIN = Shape("XIN", class8_body(50, 0, 60, -25))        # class 8, point right of the block: input
AVG = Shape("AVG", class7_body(0, 2))                  # class 7, two inputs
SUM3 = Shape("SUM3", class7_body(0, 3))                # class 7, three inputs
CALC = Shape("CALC", class7_body(1, 1))                # class 7, one output (never paired)
BPB = Shape("BPB", class8_body(50, 0, 60, -25))        # class 8, excluded by name
LIBRARY = [XOUT, XIN, AVG, SUM3, CALC, BPB]


# ---- drawings ------------------------------------------------------------

def frame(x1, y1, x2, y2):
    return [3, 7, 0, x1, y1, x2, y2]


def line(x1, y1, x2, y2):
    return [1, 8, 0, x1, y1, x2, y2, 0]


def class8_block(shape, x, y, desc, tag=0):
    rec = [8, 35, 0, 0, 0, 0, 0] + text_words(shape.ljust(8), 8) + [x, y, tag, 0]
    rec += text_words(desc, 30) + text_words(" " * 10, 10)
    assert len(rec) == 35
    return rec


def class7_block(shape, x, y, descs, tag=0):
    n = len(descs)
    rec = [7, 16 + 20 * n, 0, 0, 0, 0, 0] + text_words(shape.ljust(8), 8) + [x, y, tag, 0, 0]
    for d in descs:
        rec += text_words(" " * 10, 10) + text_words(d, 30)
    assert len(rec) == 16 + 20 * n
    return rec


def drawing_bytes(records):
    body = [w for r in records for w in r]
    header = [0] * 128
    header[5] = 1 + len(body)
    data = words_bytes(header + body + [0])
    return data + bytes(-len(data) % SECTOR)


def mhd_bytes(module_id):
    b = bytearray(512)
    struct.pack_into("<H", b, 142, 1)
    b[152:154] = module_id.encode("ascii")
    return bytes(b)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


class Sheet:
    """One drawing: blocks placed on a grid inside a 3500 x 2300 frame."""

    def __init__(self):
        self.records = [frame(0, 0, 3500, 2300)]
        self.slot = 0

    def place(self):
        col, row = self.slot % 6, self.slot // 6
        self.slot += 1
        return 300 + 500 * col, 2000 - 260 * row

    def out8(self, desc):
        x, y = self.place()
        self.records.append(class8_block("XOUT", x, y, desc, tag=self.slot))

    def in8(self, desc):
        x, y = self.place()
        self.records.append(class8_block("XIN", x, y, desc, tag=self.slot))

    def in7(self, shape, descs):
        x, y = self.place()
        self.records.append(class7_block(shape, x, y, descs, tag=self.slot))

    def other(self, shape, desc):
        x, y = self.place()
        self.records.append(class8_block(shape, x, y, desc))

    def lines(self, n):
        for i in range(n):
            self.records.append(line(100 + i, 100, 3400 - i, 100 + 7 * i))


def module_name(loop, pcu, module):
    return "%d%02d%02d" % (loop, pcu, module)


# ---- the sample project --------------------------------------------------

def example(project, library):
    """Loop 1, deep structure: PCUs 1 and 2, three modules each, four sheets a module."""
    write(library, library_bytes(LIBRARY))
    loop = 1
    modules = [(1, 1), (1, 2), (1, 3), (2, 1), (2, 2), (2, 3)]
    ids = {m: "%s%d" % ("AB"[m[0] - 1], m[1]) for m in modules}
    sheets = {}
    for m in modules:
        for s in range(1, 5):
            sheets[(m, s)] = Sheet()

    def tag(m, what):
        return "L%dP%02dM%02d %s" % (loop, m[0], m[1], what)

    for m in modules:
        # Outputs on sheet 1; their inputs on the module's other sheets (pass 1).
        for k in range(1, 4):
            sheets[(m, 1)].out8(tag(m, "FLOW %02d" % k))
        sheets[(m, 2)].in8(tag(m, "FLOW 01"))
        sheets[(m, 3)].in8(tag(m, "FLOW 01"))
        sheets[(m, 3)].in8(tag(m, "FLOW 02"))
        # FLOW 03 fans out to five inputs: the slot and four xref texts.
        for s in (2, 3, 4, 4, 2):
            sheets[(m, s)].in8(tag(m, "FLOW 03"))
        # Level outputs read by the other PCU's class-7 blocks (pass 2).
        sheets[(m, 4)].out8(tag(m, "LEVEL"))
        sheets[(m, 4)].other("BPB", tag(m, "PUSHBUTTON"))
        if m in ((1, 2), (2, 1)):
            sheets[(m, 2)].in7("CALC", [tag(m, "CALC OUT")])
        for s in range(1, 5):
            sheets[(m, s)].lines(3)
    for m in modules:
        other = [o for o in modules if o[0] != m[0]]
        sheets[(m, 2)].in7("AVG", [tag(other[0], "LEVEL"), tag(other[1], "LEVEL")])
        sheets[(m, 3)].in7("SUM3", [tag(other[2], "LEVEL"), tag(other[1], "LEVEL"), tag(other[0], "FLOW 02")])
    # Unresolved inputs, a duplicate output in one module, a class-7 input
    # that keeps its module's output from pairing in pass 2, and an output
    # whose description another module also drives (paired there only).
    sheets[((1, 1), 1)].out8(tag((1, 1), "FLOW 04"))
    sheets[((1, 1), 3)].in7("AVG", [tag((1, 1), "FLOW 04"), tag((1, 1), "SPARE")])
    sheets[((1, 1), 4)].in8("L1P01M01 NO SOURCE")
    sheets[((2, 3), 3)].in8("L1P02M03 MISSING")
    sheets[((1, 2), 3)].out8(tag((1, 2), "FLOW 02"))
    sheets[((2, 2), 4)].out8(tag((1, 1), "FLOW 04"))

    for (m, s), sheet in sheets.items():
        # Sheet 1 of the first module is at revision B.
        name = module_name(loop, *m) + "%02d%s" % (s, "B" if (m, s) == ((1, 1), 1) else "A")
        write(os.path.join(project, "L%d" % loop, "P%02d" % m[0], name + ".DBF"), drawing_bytes(sheet.records))
    # Its older revision A, which the scan passes over.
    old = Sheet()
    old.out8(tag((1, 1), "OLD REVISION"))
    write(os.path.join(project, "L1", "P01", module_name(1, 1, 1) + "01A.DBF"), drawing_bytes(old.records))
    for m in modules:
        write(os.path.join(project, "L%d" % loop, "P%02d" % m[0], module_name(loop, *m) + ".MHD"),
              mhd_bytes(ids[m]))


# ---- the benchmark scope -------------------------------------------------

def bench(root, library, drawings):
    """Loop 1 in a deep structure of DRAWINGS drawings: PCUs of 25 modules of
    10 sheets each, the last ones filled as far as the count goes.
    Every sheet: 12 outputs, 16 class-8 inputs (own module), 3 class-7
    blocks reading other modules' outputs, and 300 line records (about 8 KB a
    drawing, some 40 % of the largest the image holds)."""
    write(library, library_bytes(LIBRARY))
    rnd = random.Random(1)
    per_pcu = 25 * 10
    pcus = max(1, (drawings + per_pcu - 1) // per_pcu)
    # The last PCU holds the drawings left over, so a scope has exactly the
    # number asked for; a multiple of 250 gives whole PCUs.
    modules = [(p, m) for p in range(pcus) for m in range(25)][:(drawings + 9) // 10]
    made = 0
    for (p, m) in modules:
        for s in range(1, 11):
            if made == drawings:
                break
            made += 1
            sh = Sheet()
            base = "%02d%02d S%02d" % (p, m, s)
            for k in range(12):
                sh.out8("P%sOUT%02d" % (base, k))
            for k in range(16):
                src = rnd.randrange(1, 11)
                sh.in8("P%02d%02d S%02dOUT%02d" % (p, m, src, rnd.randrange(12)))
            for k in range(3):
                op, om = modules[rnd.randrange(len(modules))]
                if (op, om) == (p, m):
                    om = (om + 1) % 25
                sh.in7("AVG", ["P%02d%02d S%02dOUT%02d" % (op, om, rnd.randrange(1, 11), rnd.randrange(12))
                               for _ in range(2)])
            sh.lines(300)
            name = "1%02d%02d%02dA" % (p, m, s)
            write(os.path.join(root, "L1", "P%02d" % p, name + ".DBF"), drawing_bytes(sh.records))
        write(os.path.join(root, "L1", "P%02d" % p, "1%02d%02d.MHD" % (p, m)), mhd_bytes("%02d" % m))
    return made


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "example":
        example(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "bench":
        print(bench(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    else:
        sys.exit(__doc__)
