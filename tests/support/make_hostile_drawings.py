"""Writes small drawings that make naive block walks recurse or explode: python3 make_hostile_drawings.py OUTDIR

  self.dxf        a block that inserts itself twice
  mutual.dxf      two blocks that insert each other twice
  model.dxf       model space inserted into itself
  fanout.dxf      ten levels of ten references (10^10 lines from a small file)
  minsert.dxf     a 100 x 100 array of a 100 x 100 array of a line (10^8 lines)
  mtext.dxf       an MTEXT with a 100 KB font name and 100,000 paragraph breaks
  attributes.dxf  the fan-out with an attribute on every reference
  lines.dwf       a 21 KB DWF whose compressed graphics stream draws 1.2 million lines

The DXF is written by hand (R12 style, no tables): readers fill in what is missing.
"""
import os
import struct
import sys
import zlib


def tags(*pairs):
    return "".join("%d\n%s\n" % (code, value) for code, value in pairs)


def line(x0, y0, x1, y1):
    return tags((0, "LINE"), (8, "0"), (10, x0), (20, y0), (30, 0), (11, x1), (21, y1), (31, 0))


def insert(name, x, y, cols=1, rows=1, dx=0, dy=0, attribs=()):
    t = [(0, "INSERT"), (8, "0")]
    if attribs:
        t.append((66, 1))
    t += [(2, name), (10, x), (20, y), (30, 0)]
    if cols > 1 or rows > 1:
        t += [(70, cols), (71, rows), (44, dx), (45, dy)]
    out = tags(*t)
    if attribs:
        for tag, value in attribs:
            out += tags((0, "ATTRIB"), (8, "0"), (10, x), (20, y), (30, 0), (40, 0.5), (1, value), (2, tag), (70, 0))
        out += tags((0, "SEQEND"), (8, "0"))
    return out


def block(name, body):
    return tags((0, "BLOCK"), (8, "0"), (2, name), (70, 0), (10, 0), (20, 0), (30, 0), (3, name)) + body + tags((0, "ENDBLK"), (8, "0"))


def drawing(blocks, entities):
    return (tags((0, "SECTION"), (2, "BLOCKS")) + "".join(blocks) + tags((0, "ENDSEC")) +
            tags((0, "SECTION"), (2, "ENTITIES")) + entities + tags((0, "ENDSEC"), (0, "EOF")))


def fanout(levels=10, n=10, attribs=()):
    blocks = [block("L0", line(0, 0, 1, 0))]
    for i in range(1, levels + 1):
        blocks.append(block("L%d" % i, "".join(insert("L%d" % (i - 1), k * 2, 0, attribs=attribs) for k in range(n))))
    return drawing(blocks, insert("L%d" % levels, 0, 0, attribs=attribs))


def mtext():
    font = "F" * 100000
    contents = "\\f%s;x" % font + "\\P" * 100000
    # Group 3 carries the text in pieces of 250 characters, group 1 the last piece.
    pieces = [contents[i:i + 250] for i in range(0, len(contents), 250)]
    body = [(0, "MTEXT"), (8, "0"), (10, 0), (20, 0), (30, 0), (40, 1), (41, 100)]
    body += [(3, p) for p in pieces[:-1]] + [(1, pieces[-1])]
    return drawing([], tags(*body) + line(0, 0, 10, 10))


def lines_dwf(count=1200000):
    # Binary 16-bit relative lines, each one unit up and right of the last, in a zlib-compressed sub-stream.
    inner = (b"\x0c" + struct.pack("<hhhh", 0, 0, 1, 1)) * count
    z = zlib.compress(inner, 9)
    return b"(DWF V00.55)" + b"{" + struct.pack("<IH", len(z) + 3, 0x0011) + z + b"}" + b"(EndOfDWF)"


def main(out):
    os.makedirs(out, exist_ok=True)
    files = {
        "self.dxf": drawing([block("SELF", line(0, 0, 1, 0) + insert("SELF", 1, 1) + insert("SELF", 2, 2))],
                            insert("SELF", 0, 0)),
        "mutual.dxf": drawing([block("A", line(0, 0, 1, 0) + insert("B", 1, 1) + insert("B", 3, 1)),
                               block("B", line(0, 0, 0, 1) + insert("A", 1, 2) + insert("A", 1, 4))],
                              insert("A", 0, 0)),
        "model.dxf": drawing([], line(0, 0, 1, 0) + insert("*Model_Space", 5, 0) + insert("*Model_Space", 0, 5)),
        "fanout.dxf": fanout(),
        "minsert.dxf": drawing([block("C", line(0, 0, 1, 0)), block("M", insert("C", 0, 0, 100, 100, 2, 2))],
                               insert("M", 0, 0, 100, 100, 300, 300)),
        "mtext.dxf": mtext(),
        "attributes.dxf": fanout(attribs=[("TAG", "value")]),
    }
    for name, text in files.items():
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write(text)
    with open(os.path.join(out, "lines.dwf"), "wb") as f:
        f.write(lines_dwf())


if __name__ == "__main__":
    main(sys.argv[1])
