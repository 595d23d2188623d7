#!/usr/bin/python3
"""Writes samples/plan.dxf: a small floor plan with layers, blocks with attributes, texts, a hatch,
a dimension, a hyperlink and a paper-space layout with a viewport. Needs python3-ezdxf."""
import os
import ezdxf
from ezdxf.enums import TextEntityAlignment

doc = ezdxf.new("R2010", setup=True)
doc.header["$INSUNITS"] = 4  # millimetres
msp = doc.modelspace()

for name, color in (("WALLS", 7), ("DOORS", 3), ("FURNITURE", 5), ("TEXT", 2), ("HATCH", 8), ("DIMS", 1)):
    doc.layers.add(name, color=color)

# Outer walls and two rooms.
walls = [(0, 0), (12000, 0), (12000, 8000), (0, 8000)]
msp.add_lwpolyline(walls, close=True, dxfattribs={"layer": "WALLS", "const_width": 200})
msp.add_line((7000, 0), (7000, 8000), dxfattribs={"layer": "WALLS"})
msp.add_line((0, 4500), (7000, 4500), dxfattribs={"layer": "WALLS"})

# A door swing.
msp.add_arc((7000, 2000), 900, 90, 180, dxfattribs={"layer": "DOORS"})
msp.add_line((7000, 2000), (7000, 2900), dxfattribs={"layer": "DOORS"})

# A table block with attributes, inserted three times.
table = doc.blocks.new("TABLE")
table.add_lwpolyline([(-600, -400), (600, -400), (600, 400), (-600, 400)], close=True)
table.add_circle((0, 0), 150)
table.add_attdef("TAG", (-550, 450), dxfattribs={"height": 120})
table.add_attdef("SEATS", (-550, -550), dxfattribs={"height": 100})
for i, (x, y) in enumerate(((2000, 2000), (4500, 2000), (9500, 5500))):
    ref = msp.add_blockref("TABLE", (x, y), dxfattribs={"layer": "FURNITURE", "rotation": 15 * i})
    ref.add_auto_attribs({"TAG": "T%d" % (i + 1), "SEATS": str(4 + 2 * i)})

# Room names.
for text, pos in (("Office", (3500, 6200)), ("Meeting", (3500, 3800)), ("Hall", (9500, 2000))):
    msp.add_text(text, height=300, dxfattribs={"layer": "TEXT"}).set_placement(
        pos, align=TextEntityAlignment.MIDDLE_CENTER)
msp.add_mtext("Ground floor\\PScale 1:100", dxfattribs={"layer": "TEXT", "char_height": 200}).set_location(
    (200, -600))

# A hatched column.
hatch = msp.add_hatch(color=8, dxfattribs={"layer": "HATCH"})
hatch.set_pattern_fill("ANSI31", scale=20)
hatch.paths.add_polyline_path([(11000, 7000), (11800, 7000), (11800, 7800), (11000, 7800)], is_closed=True)
msp.add_lwpolyline([(11000, 7000), (11800, 7000), (11800, 7800), (11000, 7800)], close=True,
                   dxfattribs={"layer": "WALLS"})

# An overall dimension.
dim = msp.add_linear_dim(base=(0, -1200), p1=(0, 0), p2=(12000, 0), dxfattribs={"layer": "DIMS"})
dim.render()

# A hyperlink to the paper-space layout.
link = msp.add_circle((9500, 7000), 300, dxfattribs={"layer": "FURNITURE"})
link.set_hyperlink("GotoLayout:Sheet", description="Go to the sheet")

# A paper-space layout with a title and a viewport on the plan.
sheet = doc.layouts.new("Sheet")
sheet.page_setup(size=(420, 297), margins=(10, 10, 10, 10), units="mm")
sheet.add_viewport(center=(210, 160), size=(380, 240), view_center_point=(6000, 3500), view_height=11000)
sheet.add_text("QUILLON SAMPLE PLAN", height=6).set_placement((20, 20))
sheet.add_lwpolyline([(10, 10), (410, 10), (410, 287), (10, 287)], close=True)

doc.set_modelspace_vport(height=11000, center=(6000, 3500))
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plan.dxf")
doc.saveas(out)
print(out)
