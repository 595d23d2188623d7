"""Small drawings for the display tests: python3 make_gs_fixtures.py OUTDIR"""
import sys, os
import ezdxf
from ezdxf.math import Vec2

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def new():
    doc = ezdxf.new("R2010")
    doc.header["$LTSCALE"] = 1.0
    return doc, doc.modelspace()


# A red line from (0,0) to (100,0) and a white one above it.
doc, msp = new()
msp.add_line((0, 0), (100, 0), dxfattribs={"color": 1})
msp.add_line((0, 50), (100, 50), dxfattribs={"color": 7})
doc.saveas(os.path.join(out, "lines.dxf"))

# Layers: on, off and frozen, each with a line.
doc, msp = new()
doc.layers.add("SHOWN", color=3)
doc.layers.add("HIDDEN", color=1).off()
doc.layers.add("COLD", color=5).freeze()
msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "SHOWN"})
msp.add_line((0, 20), (100, 20), dxfattribs={"layer": "HIDDEN"})
msp.add_line((0, 40), (100, 40), dxfattribs={"layer": "COLD"})
doc.saveas(os.path.join(out, "layers.dxf"))

# A dashed line (DASHED: 0.5 dash, 0.25 gap) scaled by LTSCALE 10.
doc, msp = new()
doc.header["$LTSCALE"] = 10.0
doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="Dashed __ __")
msp.add_line((0, 0), (100, 0), dxfattribs={"linetype": "DASHED", "color": 1})
msp.add_line((0, 10), (100, 10), dxfattribs={"color": 1})  # continuous, to fix the extents
doc.saveas(os.path.join(out, "dashed.dxf"))

# A solid hatch of a 100x100 square with a 40x40 island in its middle.
doc, msp = new()
h = msp.add_hatch(color=1)
h.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True, flags=1)
h.paths.add_polyline_path([(30, 30), (70, 30), (70, 70), (30, 70)], is_closed=True, flags=16)
doc.saveas(os.path.join(out, "hatch_island.dxf"))

# A pattern hatch (ANSI31) of a square.
doc, msp = new()
h = msp.add_hatch(color=2)
h.set_pattern_fill("ANSI31", scale=2.0)
h.paths.add_polyline_path([(0, 0), (50, 0), (50, 50), (0, 50)], is_closed=True, flags=1)
doc.saveas(os.path.join(out, "hatch_pattern.dxf"))

# Blocks: colours by block, nested references, attributes.
doc, msp = new()
doc.layers.add("REF", color=4)
inner = doc.blocks.new("INNER")
inner.add_line((0, 0), (10, 0), dxfattribs={"color": 0})          # by block
inner.add_line((0, 1), (10, 1), dxfattribs={"color": 256})        # by layer (layer 0 -> the reference's)
inner.add_line((0, 2), (10, 2), dxfattribs={"color": 3})          # fixed
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (100, 0), dxfattribs={"color": 0})
outer.add_attdef("TAG", (0, -5), dxfattribs={"height": 2})
ref = msp.add_blockref("OUTER", (1000, 1000), dxfattribs={"color": 1, "layer": "REF", "xscale": 2, "yscale": 2, "rotation": 90})
ref.add_attrib("TAG", "VALUE", (1000, 990), dxfattribs={"height": 2})
msp.add_line((0, 0), (1, 1), dxfattribs={"true_color": ezdxf.rgb2int((10, 20, 30))})
doc.saveas(os.path.join(out, "blocks.dxf"))

# A paper-space layout with one viewport showing model x 0..100 (y -25..25) at 1:1 on paper at (150,100).
doc, msp = new()
msp.add_line((0, 0), (100, 0), dxfattribs={"color": 1})
msp.add_line((500, 0), (600, 0), dxfattribs={"color": 3})   # outside the viewport's view
layout = doc.layouts.new("Sheet")
layout.add_line((0, 0), (300, 0), dxfattribs={"color": 5})
layout.add_line((0, 200), (300, 200), dxfattribs={"color": 5})
vp = layout.add_viewport(center=(150, 100), size=(100, 50), view_center_point=(50, 0), view_height=50)
doc.layouts.set_active_layout("Sheet")
doc.saveas(os.path.join(out, "paper.dxf"))

# Curves and texts for the front end.
doc, msp = new()
msp.add_circle((0, 0), 10)
msp.add_arc((0, 0), 5, 0, 90)
msp.add_ellipse((0, 0), major_axis=(20, 0), ratio=0.5)
msp.add_lwpolyline([(0, 0, 0, 0, 1), (10, 0, 0, 0, 0)], format="xyseb")  # a half circle bulge
msp.add_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
msp.add_text("HELLO", dxfattribs={"height": 2.5, "insert": (0, -20)})
msp.add_mtext("one\\Ptwo", dxfattribs={"char_height": 2, "insert": (0, -30)})
msp.add_solid([(0, 40), (10, 40), (0, 50), (10, 50)], dxfattribs={"color": 6})
doc.saveas(os.path.join(out, "shapes.dxf"))
