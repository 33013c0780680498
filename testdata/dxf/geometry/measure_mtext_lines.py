#!/usr/bin/python3
# Prints where python3-ezdxf's own text layout (the layout engine of its MTEXT explode tool) puts
# the lines of every paragraph text of a DXF file's model space: one line
# "RUN xmin ymin xmax ymax align text" per run of lines of one alignment in one column of a text,
# the axis-aligned box of their capital letters in file units (the base line to the cap height of
# each line; the reader's widths are estimates, so only the aligned side is exact); align is 0
# left, 1 centre, 2 right (the side of the column the lines stand by). This reader keeps the
# blanks where a line breaks in the line (and makes lines of nothing but blanks of a long run of
# them), which moves right and centre aligned words off their side; the file's own program drops
# them, so the words are put back by the blanks' width here.
import sys

import ezdxf
from ezdxf.addons import MTextExplode
from ezdxf.tools import text_layout as tl

# The reader's own estimate of a font (every letter a cap height wide) whatever else the machine
# has: with python3-matplotlib installed it would measure with a real font file, and the boxes
# would depend on which fonts happen to be there.
ezdxf.options.use_matplotlib = False

SIDES = {"LeftLine": 0, "JustifiedLine": 0, "CenterLine": 1, "RightLine": 2}


def words(line):
    return [c for c in line if isinstance(c, tl.ContentCell)]


doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
explode = MTextExplode(msp)
for mtext in list(msp.query("MTEXT")):
    layout = explode.layout_engine(mtext)
    layout.place(align=tl.LayoutAlignment(mtext.dxf.attachment_point))
    ucs = mtext.ucs()
    for column in layout:
        runs = []
        for paragraph in column:
            first = True
            for line in paragraph:
                cells = words(line)
                if not cells:
                    continue
                side = SIDES[type(line).__name__]
                every = list(line)
                lead = sum(c.total_width for c in every[:every.index(cells[0])]) if not first else 0.0
                trail = sum(c.total_width for c in every[every.index(cells[-1]) + 1:])
                shift = {0: -lead, 1: (trail - lead) / 2, 2: trail}[side]
                first = False
                if not runs or runs[-1][0] != side:
                    runs.append((side, []))
                runs[-1][1].append((cells, shift))
        for side, lines in runs:
            corners = []
            for cells, shift in lines:
                for c in cells:
                    x, y = c.final_location()
                    x += shift
                    corners += [(x, y - c.total_height), (x + c.total_width, y)]
            points = list(ucs.points_to_wcs([(x, y, 0) for x, y in corners] +
                                            [(x0, y1, 0) for (x0, _), (_, y1) in zip(corners[::2], corners[1::2])] +
                                            [(x1, y0, 0) for (_, y0), (x1, _) in zip(corners[::2], corners[1::2])]))
            xs = [p.x for p in points]
            ys = [p.y for p in points]
            print("RUN %.17g %.17g %.17g %.17g %d %d" % (min(xs), min(ys), max(xs), max(ys), side, len(lines)))
