#!/usr/bin/python3
# Prints what an import of a DXF file must give, as python3-ezdxf reads the file: the extents of
# the model space ("EXTENTS xmin ymin xmax ymax", ezdxf.bbox.extents) and the entities of the
# model space and of every block by kind ("COUNT layout kind number"; the model space is "*").
import sys
from collections import Counter

import ezdxf
from ezdxf import bbox

doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
box = bbox.extents(msp)
print("EXTENTS %.17g %.17g %.17g %.17g" % (box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y))
layouts = [("*", msp)] + [(b.name, b) for b in doc.blocks if not b.name.startswith("*")]
for name, layout in layouts:
    for kind, number in sorted(Counter(e.dxftype() for e in layout).items()):
        print("COUNT %s %s %d" % (name, kind, number))
