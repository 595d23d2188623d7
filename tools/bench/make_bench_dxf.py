"""Writes the benchmark drawing: a grid of lines, polylines, arcs, circles, texts, hatches and block
references with attributes, about the size asked for (default 20 MB).

usage: make_bench_dxf.py OUT.dxf [MEGABYTES]
"""
import os
import sys

import ezdxf


def main(out, megabytes):
    doc = ezdxf.new("R2010")
    for name in ("LINES", "CURVES", "TEXT", "FILL", "BLOCKS"):
        doc.layers.add(name)
    blk = doc.blocks.new("TAGGED")
    blk.add_line((0, 0), (1, 0))
    blk.add_circle((0.5, 0), 0.25)
    blk.add_attdef("ID", (0, -0.5), dxfattribs={"height": 0.2})
    blk.add_attdef("NAME", (0, -0.8), dxfattribs={"height": 0.2})
    msp = doc.modelspace()
    # Roughly 960 bytes per cell.
    cells = int(megabytes * 1024 * 1024 / 960)
    side = max(1, int(cells ** 0.5))
    for i in range(side):
        for j in range(side):
            x, y = i * 10.0, j * 10.0
            msp.add_line((x, y), (x + 5, y + 5), dxfattribs={"layer": "LINES"})
            msp.add_lwpolyline([(x, y), (x + 2, y), (x + 2, y + 2, 0.5), (x, y + 2)], close=True, dxfattribs={"layer": "LINES"})
            msp.add_arc((x + 5, y), 1.5, 0, 135, dxfattribs={"layer": "CURVES"})
            msp.add_circle((x + 7, y + 7), 1.0, dxfattribs={"layer": "CURVES"})
            msp.add_text("cell %d %d" % (i, j), dxfattribs={"layer": "TEXT", "height": 0.5}).set_placement((x, y + 8))
            if (i + j) % 4 == 0:
                h = msp.add_hatch(color=3, dxfattribs={"layer": "FILL"})
                h.paths.add_polyline_path([(x + 3, y + 3), (x + 4, y + 3), (x + 4, y + 4), (x + 3, y + 4)], is_closed=True)
            if (i + j) % 3 == 0:
                ref = msp.add_blockref("TAGGED", (x + 8, y + 2), dxfattribs={"layer": "BLOCKS"})
                ref.add_auto_attribs({"ID": "%d-%d" % (i, j), "NAME": "part"})
    doc.saveas(out)


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 20.0)
