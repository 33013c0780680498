#!/usr/bin/python3
# Prints where python3-ezdxf puts the glyphs of every text of a DXF file's model space: one line
# "BOX kind xmin ymin xmax ymax wrapped side text" per TEXT, ATTRIB (of an INSERT) and MTEXT, the
# axis-aligned box of its capital letters from the base line up to the cap height (the reader's
# box without the descender space: the texts measured are capital letters), in file units.
# wrapped is 1 for an MTEXT with a reference width: its box is then the reader's frame across
# (the width the lines are wrapped at) and side tells which side of the frame its lines are
# aligned on (0 left, 1 centre, 2 right). Lines of a text are joined by "|".
import math
import sys

import ezdxf
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import Vec3
from ezdxf.tools import fonts
from ezdxf.tools.text import TextLine, plain_text, text_wrap, unified_alignment

# The reader's own estimate of a font (every letter a cap height wide) whatever else the machine
# has: with python3-matplotlib installed it would measure with a real font file, and the boxes
# would depend on which fonts happen to be there.
ezdxf.options.use_matplotlib = False

# The factor of the reader's line spacing: baseline to baseline, in cap heights.
LINE_SPACING = 1.67


def box(points):
    points = list(points)
    xs = [p.x for p in points]
    ys = [p.y for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def text_box(text):
    content = plain_text(text.dxf.text)
    font = fonts.make_font("", text.dxf.height, text.dxf.width)
    line = TextLine(content, font)
    alignment, p1, p2 = text.get_placement()
    p2 = p1 if p2 is None else p2
    fit = alignment in (TextEntityAlignment.FIT, TextEntityAlignment.ALIGNED)
    if text.dxf.halign > 2:
        line.stretch(alignment, p1, p2)
    halign, valign = unified_alignment(text)
    fm = line.font_measurements()
    angle = (p2 - p1).angle if fit and not p1.isclose(p2) else math.radians(text.dxf.rotation)
    corners = [Vec3(0, fm.baseline), Vec3(line.width, fm.baseline), Vec3(line.width, fm.cap_top),
               Vec3(0, fm.cap_top)]
    shift = line._shift_vector(halign, valign, fm)
    scale = (-1 if text.is_backward else 1, -1 if text.is_upside_down else 1)
    placed = TextLine.transform_2d(corners, p1.lerp(p2, 0.5) if fit else p1, shift, angle, scale)
    return box(text.ocs().points_to_wcs(placed)), content


def mtext_box(mtext):
    cap = mtext.dxf.char_height
    font = fonts.make_font("", cap, 1.0)
    width = mtext.dxf.get("width", 0)
    lines = text_wrap(mtext.plain_text(split=False), width or None, font.text_width)
    rect_width = width if width else max(font.text_width(s) for s in lines)
    n = len(lines)
    spacing = cap * mtext.dxf.get("line_spacing_factor", 1.0) * LINE_SPACING
    total = font.measurements.total_height
    full = total * n + (spacing - total) * (n - 1)
    caps = cap + spacing * (n - 1)
    halign, valign = unified_alignment(mtext)
    sx = {0: 0.0, 1: -0.5, 2: -1.0}[halign]
    sy = {3: 0.0, 2: 0.5, 1: 1.0}[valign]
    corners = [Vec3(0, 0), Vec3(rect_width, 0), Vec3(rect_width, -caps), Vec3(0, -caps)]
    corners = [v + Vec3(sx * rect_width, sy * full) for v in corners]
    # The reader's own system of the text: its direction, else its rotation in the system its
    # extrusion gives.
    ucs = mtext.ucs()
    return box(ucs.points_to_wcs(corners)), "|".join(lines), 1 if width else 0, halign


doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    texts = [e] if e.dxftype() == "TEXT" else (list(e.attribs) if e.dxftype() == "INSERT" else [])
    for t in texts:
        (x0, y0, x1, y1), content = text_box(t)
        print("BOX %s %.17g %.17g %.17g %.17g 0 0 %s" % (t.dxftype(), x0, y0, x1, y1, content))
    if e.dxftype() == "MTEXT":
        (x0, y0, x1, y1), content, wrapped, side = mtext_box(e)
        print("BOX MTEXT %.17g %.17g %.17g %.17g %d %d %s" % (x0, y0, x1, y1, wrapped, side, content))
