#!/usr/bin/python3
# Prints what an import of a DXF file must give, as python3-ezdxf reads the file: the extents of
# the model space ("EXTENTS xmin ymin xmax ymax", ezdxf.bbox.extents), the entities of the model
# space and of every block by kind ("COUNT layout kind number"; the model space is "*"; the
# attributes of an INSERT count in its layout, as MTEXT when their text is an embedded paragraph
# text; a block's attribute definitions do not count), and every paragraph text and attribute of the model space with its insertion point,
# angle in radians, attachment point (0 for an attribute), mirror flags (2 backward, 4 upside
# down) and plain text, its lines joined by "|" ("TEXT kind x y angle attachment flags text").
import math
import sys
from collections import Counter

import ezdxf
from ezdxf import bbox

# The reader's own estimate of a font (every letter a cap height wide) whatever else the machine
# has: with python3-matplotlib installed it would measure with a real font file, and the boxes
# would depend on which fonts happen to be there.
ezdxf.options.use_matplotlib = False

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
box = bbox.extents(msp)
print("EXTENTS %.17g %.17g %.17g %.17g" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))


def attribute_kind(attrib):
    return "MTEXT" if attrib.has_embedded_mtext_entity else "ATTRIB"


def shown(layout_name, entity, empty):
    # An attribute definition of a block shows nothing where the block is placed, nor does an
    # INSERT of a block that shows nothing.
    if layout_name != "*" and entity.dxftype() == "ATTDEF":
        return False
    return not (entity.dxftype() == "INSERT" and entity.dxf.name in empty)


# The blocks that show nothing, however deep their INSERTs go.
empty = set()
changed = True
while changed:
    changed = False
    for b in doc.blocks:
        if b.name not in empty and not any(shown(b.name, e, empty) for e in b):
            empty.add(b.name)
            changed = True

layouts = [("*", msp)] + [(b.name, b) for b in doc.blocks if not b.name.startswith("*")]
for name, layout in layouts:
    kinds = Counter(e.dxftype() for e in layout if shown(name, e, empty))
    for insert in layout.query("INSERT"):
        kinds.update(attribute_kind(a) for a in insert.attribs)
    for kind, number in sorted(kinds.items()):
        print("COUNT %s %s %d" % (name, kind, number))

for e in msp:
    if e.dxftype() == "MTEXT":
        print("TEXT MTEXT %.17g %.17g %.17g %d 0 %s" % (e.dxf.insert.x, e.dxf.insert.y,
              math.radians(e.get_rotation()), e.dxf.attachment_point, e.plain_text().replace("\n", "|")))
    elif e.dxftype() == "INSERT":
        for a in e.attribs:
            if a.has_embedded_mtext_entity:
                m = a.virtual_mtext_entity()
                print("TEXT MTEXT %.17g %.17g %.17g %d 0 %s" % (m.dxf.insert.x, m.dxf.insert.y,
                      math.radians(m.get_rotation()), m.dxf.attachment_point, a.plain_mtext().replace("\n", "|")))
            else:
                print("TEXT ATTRIB %.17g %.17g %.17g 0 %d %s" % (a.dxf.insert.x, a.dxf.insert.y,
                      math.radians(a.dxf.rotation), a.dxf.text_generation_flag, a.plain_text()))
