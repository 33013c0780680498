#!/usr/bin/python3
# Writes the DXF files of this folder with python3-ezdxf, as another program would write them.
# The drawings span about x 32..220 (in file units); every curve that bounds a drawing
# reaches its extreme at a quarter-turn point, so that the reference extents are exact.
# Run again after a change: /usr/bin/python3 make_fixtures.py
import io
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def hatch_holes():
    # A solid hatch and a pattern hatch, each an outer polyline path with a bulge and holes: a
    # polyline path of two bulges (a circle), an edge path of lines, arcs and an elliptic arc,
    # a clockwise edge path, and an edge path with a spline edge.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for pattern in (None, "ANSI31"):
        dy = 0 if pattern is None else 110
        hatch = msp.add_hatch(color=3 if pattern is None else 5)
        if pattern is not None:
            hatch.set_pattern_fill(pattern, scale=2)
        paths = hatch.paths
        # Outer: the right side bulges out into a small half circle about (170, 50.5+dy) reaching
        # x 170.5 (small, so that the extents the program samples along it stay exact enough).
        paths.add_polyline_path(
            [(32, 10 + dy, 0), (170, 10 + dy, 0), (170, 50 + dy, 1), (170, 51 + dy, 0), (170, 110 + dy, 0),
             (32, 110 + dy, 0)], is_closed=True, flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
        # A round hole of two half circles.
        paths.add_polyline_path([(50, 30 + dy, 1), (70, 30 + dy, 1)], is_closed=True, flags=0)
        # An edge path: a line, a half circle, a line and half an ellipse.
        edge = paths.add_edge_path(flags=0)
        edge.add_line((90, 30 + dy), (130, 30 + dy))
        edge.add_arc((130, 50 + dy), radius=20, start_angle=-90, end_angle=90, ccw=True)
        edge.add_line((130, 70 + dy), (90, 70 + dy))
        edge.add_ellipse((90, 50 + dy), major_axis=(0, 20), ratio=0.5, start_angle=0, end_angle=180, ccw=True)
        # The same kind of hole run clockwise: DXF gives a clockwise edge's angles negated.
        edge = paths.add_edge_path(flags=0)
        edge.add_line((140, 80 + dy), (140, 95 + dy))
        edge.add_arc((145, 95 + dy), radius=5, start_angle=90, end_angle=180, ccw=False)
        edge.add_line((145, 100 + dy), (155, 100 + dy))
        edge.add_arc((155, 95 + dy), radius=5, start_angle=0, end_angle=90, ccw=False)
        edge.add_line((160, 95 + dy), (160, 80 + dy))
        edge.add_line((160, 80 + dy), (140, 80 + dy))
        # An edge path with a spline edge.
        edge = paths.add_edge_path(flags=0)
        edge.add_line((40, 80 + dy), (70, 80 + dy))
        edge.add_spline(control_points=[(70, 80 + dy), (80, 90 + dy), (60, 100 + dy), (40, 95 + dy)], degree=3)
        edge.add_line((40, 95 + dy), (40, 80 + dy))
    # Between the two, the hatch styles that leave paths out, told by the paths' flags: "ignore"
    # (2) fills the whole external path over its hole; "outer" (1) fills between the external
    # path and the outermost island, not inside an island nested in that.
    ignore = msp.add_hatch(color=1)
    ignore.dxf.hatch_style = 2
    ignore.paths.add_polyline_path([(40, 111), (90, 111), (90, 119), (40, 119)], is_closed=True,
                                   flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    ignore.paths.add_polyline_path([(60, 113), (70, 113), (70, 117), (60, 117)], is_closed=True, flags=0)
    outer = msp.add_hatch(color=1)
    outer.dxf.hatch_style = 1
    outer.paths.add_polyline_path([(100, 111), (160, 111), (160, 119), (100, 119)], is_closed=True,
                                  flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    outer.paths.add_polyline_path([(110, 112), (150, 112), (150, 118), (110, 118)], is_closed=True,
                                  flags=ezdxf.const.BOUNDARY_PATH_OUTERMOST)
    outer.paths.add_polyline_path([(120, 113), (140, 113), (140, 117), (120, 117)], is_closed=True, flags=0)
    doc.saveas(os.path.join(HERE, "hatch_holes.dxf"))


def arcs(version, name):
    # Arcs of every kind of angle range, each one open, with a line and a circle.
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_arc((50, 30), 10, 0, 90)          # a quarter
    msp.add_arc((80, 30), 10, 300, 60)        # across angle 0
    msp.add_arc((120, 40), 20, 90, 0)         # three quarters, ends before it begins
    msp.add_arc((160, 60), 20, 180, 0)        # the lower half: reaches y 40
    msp.add_arc((200, 60), 20, -90, 90)       # the right half: reaches x 220
    msp.add_arc((60, 100), 20, 90, 270)       # the left half: reaches x 40
    msp.add_arc((100, 100), 20, 0, 180)       # the upper half: reaches y 120
    msp.add_circle((140, 100), 5)
    msp.add_line((32, 10), (60, 10))
    doc.saveas(os.path.join(HERE, name))


def extrusion():
    # Entities in a mirrored object coordinate system, extrusion (0, 0, -1): the OCS x axis is
    # the world's -x, so OCS x -100 lies at world x 100. With an elevation (38 or 30), as a
    # mirror command leaves them.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    down = {"extrusion": (0, 0, -1)}
    msp.add_circle((-100, 50, 5), 20, dxfattribs=down)       # world centre (100, 50)
    msp.add_arc((-60, 30, 5), 10, 0, 90, dxfattribs=down)   # world: from (50, 30) to (60, 40) clockwise
    msp.add_arc((-200, 60), 20, 90, 270, dxfattribs=down)   # world centre (200, 60), the right half: x 220
    pl = msp.add_lwpolyline([(-32, 10, 0, 0, 0), (-60, 10, 0, 0, 1), (-60, 30, 0, 0, 0)],
                            format="xyseb", dxfattribs={"extrusion": (0, 0, -1), "elevation": 3})
    msp.add_solid([(-150, 100), (-170, 100), (-150, 120)], dxfattribs=down)
    hatch = msp.add_hatch(color=1, dxfattribs={"extrusion": (0, 0, -1), "elevation": (0, 0, 2)})
    hatch.paths.add_polyline_path([(-120, 80), (-140, 80), (-140, 95)], is_closed=True,
                                  flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    msp.add_text("OCS", dxfattribs={"extrusion": (0, 0, -1), "insert": (-100, 48), "height": 3})
    msp.add_line((32, 60), (40, 60))
    doc.saveas(os.path.join(HERE, "extrusion.dxf"))


def inserts(version, name):
    # Nested blocks placed with scale, rotation and mirroring, holding lines and texts; the texts
    # lie well inside the lines' frames, so that the lines alone give the extents.
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    tag = doc.blocks.new("TAG", base_point=(5, 2))
    tag.add_lwpolyline([(0, 0), (40, 0), (40, 10), (0, 10)], close=True) if version != "R12" else [
        tag.add_line(a, b) for a, b in (((0, 0), (40, 0)), ((40, 0), (40, 10)), ((40, 10), (0, 10)), ((0, 10), (0, 0)))]
    tag.add_solid([(37, 7), (40, 7), (37, 10), (40, 10)])  # a filled corner mark behind nothing
    tag.add_text("A1", dxfattribs={"height": 4, "insert": (4, 3)})
    t = tag.add_text("MID", dxfattribs={"height": 3, "width": 0.8})
    t.set_placement((20, 5), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    t = tag.add_text("R", dxfattribs={"height": 2})
    t.set_placement((38, 1), align=ezdxf.enums.TextEntityAlignment.BOTTOM_RIGHT)
    panel = doc.blocks.new("PANEL", base_point=(10, 10))
    panel.add_line((10, 10), (70, 10))
    panel.add_line((10, 10), (10, 40))
    panel.add_blockref("TAG", (15, 15), dxfattribs={"xscale": 1, "yscale": 1})
    panel.add_blockref("TAG", (15, 30), dxfattribs={"xscale": 0.5, "yscale": 0.5, "rotation": 30})
    panel.add_text("P", dxfattribs={"height": 2, "insert": (12, 12)})
    # Placements of PANEL: plain, scaled, rotated, mirrored in x, mirrored in y.
    msp.add_blockref("PANEL", (32, 10))
    msp.add_blockref("PANEL", (100, 10), dxfattribs={"xscale": 1.5, "yscale": 1.5})
    msp.add_blockref("PANEL", (200, 60), dxfattribs={"rotation": 90})
    msp.add_blockref("PANEL", (120, 120), dxfattribs={"xscale": -1, "yscale": 1})
    msp.add_blockref("PANEL", (130, 110), dxfattribs={"xscale": 1, "yscale": -1, "rotation": 15})
    msp.add_text("TITLE", dxfattribs={"height": 5, "insert": (60, 80), "rotation": 10})
    doc.saveas(os.path.join(HERE, name))


def frame(layout, x0, y0, x1, y1):
    # A closed outline of four lines: the drawing's extents, whatever the texts inside measure.
    for a, b in (((x0, y0), (x1, y0)), ((x1, y0), (x1, y1)), ((x1, y1), (x0, y1)), ((x0, y1), (x0, y0))):
        layout.add_line(a, b)


def mtexts():
    # Paragraph texts of two heights at every attachment point, turned by a rotation (group 50)
    # or by a direction (groups 11, 21), and a text with two paragraphs; all inside a frame.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 200, 160)
    for i, attachment in enumerate(range(1, 10)):
        x = 20 + 60 * (i % 3)
        y = 20 + 40 * (i // 3)
        msp.add_mtext("HELLO WORLD", dxfattribs={"insert": (x, y), "char_height": 1 + i % 2,
                                                 "attachment_point": attachment})
    msp.add_mtext("TURNED", dxfattribs={"insert": (150, 140), "char_height": 2, "rotation": 30})
    msp.add_mtext("ALONG", dxfattribs={"insert": (20, 140), "char_height": 2, "text_direction": (0, 1, 0),
                                       "attachment_point": 5})
    msp.add_mtext("FIRST\\PSECOND", dxfattribs={"insert": (100, 140), "char_height": 3, "attachment_point": 7})
    doc.saveas(os.path.join(HERE, "mtexts.dxf"))


def mtext_columns(version, name):
    # Paragraph texts in columns: newer files give the columns as an embedded object after the
    # text (whose groups 10, 11 repeat the direction and the insertion point), older ones as
    # further MTEXT entities linked to the first. One text stands well off the origin with no
    # direction of its own, another is turned.
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    frame(msp, 0, 0, 220, 120)
    msp.add_mtext_static_columns(["ONE", "TWO", "THREE"], width=20, gutter_width=5, height=20,
                                 dxfattribs={"insert": (120, 90), "char_height": 2})
    msp.add_mtext_dynamic_manual_height_columns("ALPHA BETA GAMMA", width=15, gutter_width=3, heights=[10, 10],
                                                dxfattribs={"insert": (30, 40), "char_height": 2, "text_direction": (0.94, 0.342, 0)})
    msp.add_mtext("PLAIN", dxfattribs={"insert": (150, 30), "char_height": 2})
    doc.saveas(os.path.join(HERE, name))


def paper_space():
    # An arc in the model space and, in the paper space, a line joining its ends and a circle far
    # away: neither of them is part of the drawing.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_arc((100, 50), radius=40, start_angle=0, end_angle=180)
    msp.add_line((40, 50), (160, 50))
    paper = doc.layout("Layout1")
    paper.add_line((60, 50), (140, 50))
    paper.add_circle((1000, 1000), radius=500)
    doc.saveas(os.path.join(HERE, "paper_space.dxf"))


def attributes():
    # A block with attribute definitions placed with its attributes: a plain one, a multi-line one
    # (its text in an embedded paragraph text) and two more in the multi-line one's text style.
    doc = ezdxf.new("R2018")
    doc.styles.new("LABELS", dxfattribs={"font": "DejaVuSans.ttf"})
    msp = doc.modelspace()
    frame(msp, 0, 0, 120, 80)
    block = doc.blocks.new("CARD")
    block.add_line((0, 0), (40, 0))
    block.add_attdef("NAME", (2, 2), dxfattribs={"height": 2})
    block.add_attdef("NOTE", (2, 9), dxfattribs={"height": 2, "style": "LABELS"})
    block.add_attdef("FIRST", (2, 14), dxfattribs={"height": 2, "style": "LABELS"})
    block.add_attdef("SECOND", (2, 18), dxfattribs={"height": 2, "style": "LABELS"})
    insert = msp.add_blockref("CARD", (20, 20))
    insert.add_attrib("NAME", "door", (22, 22), dxfattribs={"height": 2})
    note = insert.add_attrib("NOTE", "", (22, 29), dxfattribs={"height": 2, "style": "LABELS"})
    mtext = ezdxf.entities.MText.new(dxfattribs={"insert": (22, 29), "char_height": 2, "style": "LABELS"})
    mtext.text = "multi\\Pline"
    note.embed_mtext(mtext)
    insert.add_attrib("FIRST", "hello", (22, 34), dxfattribs={"height": 2, "style": "LABELS"})
    insert.add_attrib("SECOND", "bla bla", (22, 38), dxfattribs={"height": 2, "style": "LABELS"})
    doc.saveas(os.path.join(HERE, "attributes.dxf"))


def empty_instances():
    # Blocks whose entities the drawing leaves out (attribute definitions only, and a block that
    # places only such a block), placed far to the left of the lines.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, -15, 0, 60, 40)
    labels = doc.blocks.new("LABELS")
    labels.add_attdef("TAG", (0, 0), dxfattribs={"height": 2})
    holder = doc.blocks.new("HOLDER")
    holder.add_blockref("LABELS", (5, 5))
    msp.add_blockref("LABELS", (-3024, 10))
    msp.add_blockref("HOLDER", (-2000, 500))
    doc.saveas(os.path.join(HERE, "empty_instances.dxf"))


def long_text():
    # A one-line text that runs far beyond the narrow outline it starts in: the drawing's extents
    # end where its characters do. Its letters are about as wide as they are high, as the
    # reader's estimate of a text's width takes them; the outline is tall, so that what the
    # estimate and the font's real widths differ by stays well within 1 % of the drawing's size.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 1, 40)
    msp.add_text("HUNDHUNDHUNDHUNDHUNDHUNDH", dxfattribs={"insert": (0.1, 20), "height": 0.15})
    doc.saveas(os.path.join(HERE, "long_text.dxf"))


def hidden_entities():
    # What the file hides or leaves to the INSERT: a line and a text marked invisible (60 = 1)
    # beside a visible line; a block whose line on layer "0" in colour BYLAYER stands, as drawn,
    # on the red layer of its INSERT, while its line on the green layer stays green.
    doc = ezdxf.new("R2000")
    doc.layers.add("Muri", color=1)
    doc.layers.add("Vetro", color=3)
    window = doc.blocks.new("Finestra")
    window.add_line((0, 0), (10, 0), dxfattribs={"layer": "0"})
    window.add_line((0, 0), (0, 10), dxfattribs={"layer": "Vetro"})
    msp = doc.modelspace()
    msp.add_blockref("Finestra", (50, 50), dxfattribs={"layer": "Muri"})
    msp.add_line((0, 0), (100, 0))
    hidden = [msp.add_line((0, 10), (100, 10)),
              msp.add_text("Invisible text", height=2.5, dxfattribs={"insert": (0, 20)})]
    # This ezdxf keeps the invisible flag but does not write it: group 60 goes in after each hidden
    # entity's layer.
    stream = io.StringIO()
    doc.write(stream)
    text = stream.getvalue()
    for entity in hidden:
        at = text.index("\n  5\n%s\n" % entity.dxf.handle)
        layer = text.index("\n  8\n", at)
        end = text.index("\n", layer + 6) + 1
        text = text[:end] + " 60\n1\n" + text[end:]
    with open(os.path.join(HERE, "hidden_entities.dxf"), "w", encoding=doc.output_encoding, newline="") as file:
        file.write(text)


def deep_nesting(levels, name):
    # Blocks nested levels deep: "N0" holds a line, each further block places the one before it
    # one unit to the right, and the model space places the last.
    doc = ezdxf.new("R2000")
    previous = None
    for k in range(levels):
        block = doc.blocks.new("N%d" % k)
        if previous is None:
            block.add_line((0, 0), (1, 0))
        else:
            block.add_blockref(previous, (1, 0))
        previous = block.name
    doc.modelspace().add_blockref(previous, (0, 0))
    doc.saveas(os.path.join(HERE, name))


# Texts of every justification, measured by measure_texts.py: capital letters as wide as they are
# high, so that the reader's estimate of their width (every character as wide as the text is
# high) stays near the font's; each text alone in a cell of 32, well inside the frame.
JUSTIFIED = [(h, v) for v in (0, 1, 2, 3) for h in (0, 1, 2)] + [(4, 0)]


def text_justifications(flags, name):
    # Every horizontal x vertical justification (and MIDDLE, 72 = 4) at three angles, with the
    # text generation flags given (2 backward, 4 upside down); the alignment point in the middle
    # of its cell.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 224, 192)
    cell = 0
    for angle in (0, 35, 200):
        for h, v in JUSTIFIED:
            x = 16 + 32 * (cell % 7)
            y = 16 + 32 * (cell // 7)
            cell += 1
            t = msp.add_text("HNH", dxfattribs={"height": 4, "rotation": angle, "text_generation_flag": flags,
                                                "halign": h, "valign": v, "insert": (x, y),
                                                "align_point": (x, y)})
    if flags & 4:
        # Attributes of a placed block stand as texts do, upside down too.
        block = doc.blocks.new("LABEL")
        block.add_attdef("TAG", (0, 0), dxfattribs={"height": 4})
        insert = msp.add_blockref("LABEL", (0, 0))
        for i, (h, v) in enumerate(((0, 3), (2, 0), (1, 1))):
            x, y = 16 + 32 * (i + 4), 16 + 32 * 5
            a = insert.add_attrib("TAG", "HNH", (x, y), dxfattribs={"height": 4, "text_generation_flag": flags,
                                                                    "halign": h, "align_point": (x, y)})
            a.dxf.valign = v
    doc.saveas(os.path.join(HERE, name))


def text_fit_aligned():
    # ALIGNED (72 = 3) and FIT (72 = 5) texts between their two points, at several slopes; the
    # first is the ALIGNED text from (15, 0) to (35, 5) of a user's file, moved into the frame.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 120, 100)
    pairs = [((15, 10), (35, 15)), ((60, 10), (76, 10)), ((20, 40), (20, 60)), ((78, 58), (65, 45)),
             ((15, 80), (45, 85)), ((90, 30), (96, 30))]
    for i, (p1, p2) in enumerate(pairs):
        h = 3 if i % 2 == 0 else 2
        align = ezdxf.enums.TextEntityAlignment.ALIGNED if i % 2 == 0 else ezdxf.enums.TextEntityAlignment.FIT
        t = msp.add_text("HNHN", dxfattribs={"height": h})
        t.set_placement(p1, p2, align=align)
    t = msp.add_text("HNH", dxfattribs={"height": 3})
    t.set_placement((70, 85), (90, 85), align=ezdxf.enums.TextEntityAlignment.FIT)
    doc.saveas(os.path.join(HERE, "text_fit_aligned.dxf"))


def mtext_wrapped():
    # Paragraph texts wrapped at their reference width (group 41): words of capital letters, each
    # about as wide as the text is high, so that the reader's estimate breaks them as the font
    # does; with the default line spacing, "at least" 1.5 and "exactly" 2, a caret line break
    # (^J), and attached at the top, middle and bottom.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 160, 120)
    words = "HUND HUND HUND HUND HUND HUND"
    msp.add_mtext(words, dxfattribs={"insert": (10, 110), "char_height": 2, "width": 20,
                                     "attachment_point": 1})
    msp.add_mtext(words, dxfattribs={"insert": (60, 110), "char_height": 2, "width": 20, "attachment_point": 2,
                                     "line_spacing_factor": 1.5, "line_spacing_style": 1})
    msp.add_mtext(words, dxfattribs={"insert": (130, 110), "char_height": 2, "width": 20, "attachment_point": 3,
                                     "line_spacing_factor": 2, "line_spacing_style": 2})
    msp.add_mtext(words + " HUND", dxfattribs={"insert": (20, 50), "char_height": 2, "width": 20,
                                               "attachment_point": 4})
    msp.add_mtext("HUND^JHNH^JHUND", dxfattribs={"insert": (80, 50), "char_height": 3, "attachment_point": 5})
    msp.add_mtext(words, dxfattribs={"insert": (140, 10), "char_height": 2, "width": 20, "attachment_point": 9})
    doc.saveas(os.path.join(HERE, "mtext_wrapped.dxf"))


def mtext_columns_at_end():
    # Linked columns as another program writes them: the further MTEXT entities of the columns
    # at the end of the ENTITIES section, after every other entity.
    path = os.path.join(HERE, "mtext_columns_at_end.dxf")
    mtext_columns("R2013", "mtext_columns_at_end.dxf")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    linked = set()
    for i, (code, value) in enumerate(pairs):
        if code.strip() == "1005":
            linked.add(value.strip())
    start = next(i for i, p in enumerate(pairs) if p[0].strip() == "2" and p[1].strip() == "ENTITIES")
    end = next(i for i in range(start, len(pairs)) if pairs[i][0].strip() == "0" and pairs[i][1].strip() == "ENDSEC")
    entities, current = [], []
    for p in pairs[start + 1:end]:
        if p[0].strip() == "0" and current:
            entities.append(current)
            current = []
        current.append(p)
    if current:
        entities.append(current)

    def handle(entity):
        return next((v.strip() for c, v in entity if c.strip() == "5"), None)

    # The frame's lines after the paragraph texts, so that other entities stand between a text
    # and its columns.
    kept = [e for e in entities if handle(e) not in linked and e[0][1].strip() != "LINE"]
    kept += [e for e in entities if e[0][1].strip() == "LINE"]
    moved = [e for e in entities if handle(e) in linked]
    assert moved, "the file has no linked columns"
    body = [p for e in kept + moved for p in e]
    pairs = pairs[:start + 1] + body + pairs[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(c + "\n" + v for c, v in pairs) + "\n")


def wide_text():
    # A text four times as wide as its font (group 41 = 4), wider than the program's text styles
    # hold (250 %).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 100, 40)
    msp.add_text("HNH", dxfattribs={"insert": (10, 20), "height": 3, "width": 4})
    doc.saveas(os.path.join(HERE, "text_wide.dxf"))


def long_line():
    # A one-line text of 2,000 characters (words of five letters), longer than a row of the
    # program's exchange file holds.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 100, 40)
    msp.add_text(("HUND " * 400)[:2000], dxfattribs={"insert": (5, 20), "height": 0.5})
    doc.saveas(os.path.join(HERE, "long_line.dxf"))


def mtext_codes():
    # Paragraph texts of the inline codes of the format, one code or two each, lower-case ones
    # too: font, colour, height, width, slant and tracking, stacked fractions, special characters,
    # a character by its Unicode number, a caret tab, under- and overlining, escaped characters.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 200, 120)
    texts = ["{\\fArial|b1|i0|c0|p34;Bold}", "A{\\C1;red}B", "\\pxqc;HUND", "%%d %%c %%p", "1\\S1/2; 3\\S1#4;",
             "\\U+00B0C \\U+2205", "A^IB", "{\\H2x;\\W0.8;\\T1.1;\\Q15;\\c255;\\A1;word}",
             "\\Lunder\\l \\Oover\\o \\Kstrike\\k", "a\\~b\\\\c\\{d\\}", "x\\S+0.1^-0.2;", "{\\fArial;A}{\\fArial;B}",
             "B\\S^ 1;x\\S2^ ;"]
    for i, text in enumerate(texts):
        msp.add_mtext(text, dxfattribs={"insert": (10 + 100 * (i % 2), 110 - 17 * (i // 2)), "char_height": 3})
    doc.saveas(os.path.join(HERE, "mtext_codes.dxf"))


def mtext_aligned():
    # Paragraph texts attached at the top right and the top centre whose first line breaks at a
    # long run of blanks, and texts whose paragraphs are aligned by their own codes ("\pxqc;",
    # "\pxqr;") apart from the attachment point.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 200, 120)
    words = "HUND" + " " * 300 + "HUND HUND"
    msp.add_mtext(words, dxfattribs={"insert": (190, 110), "char_height": 3, "width": 40, "attachment_point": 3})
    msp.add_mtext(words, dxfattribs={"insert": (100, 110), "char_height": 3, "width": 40, "attachment_point": 2})
    msp.add_mtext("\\pxqc;CENTRED\\P\\pxqr;RIGHT", dxfattribs={"insert": (10, 60), "char_height": 3, "width": 60})
    msp.add_mtext("\\pxqr;HUND HUND", dxfattribs={"insert": (110, 60), "char_height": 3, "width": 60})
    doc.saveas(os.path.join(HERE, "mtext_aligned.dxf"))


def mtext_mirrored():
    # Paragraph texts mirrored as a program mirrors them (extrusion 0, 0, -1 and the direction
    # turned: one line, and two paragraphs attached at the top left and at the bottom right), one
    # turned only by its rotation in its own mirrored system, and a one-line text mirrored the
    # same way beside them.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 160, 100)
    mirror = ezdxf.math.Matrix44.scale(-1, 1, 1)
    msp.add_mtext("HNH", dxfattribs={"insert": (-50, 85), "char_height": 5}).transform(mirror)
    msp.add_mtext("HNH\\PHNHNH", dxfattribs={"insert": (-110, 85), "char_height": 4}).transform(mirror)
    msp.add_mtext("HNH\\PHNHNH", dxfattribs={"insert": (-60, 10), "char_height": 4,
                                               "attachment_point": 9}).transform(mirror)
    msp.add_mtext("HNH", dxfattribs={"insert": (20, 30), "char_height": 5, "rotation": 30,
                                     "extrusion": (0, 0, -1)})
    msp.add_text("HNH", dxfattribs={"insert": (-150, 40), "height": 5}).transform(mirror)
    doc.saveas(os.path.join(HERE, "mtext_mirrored.dxf"))


def texts_mirrored(mtext_first, name):
    # Texts mirrored as a program mirrors them beside plain texts of the same style and height:
    # paragraph texts by the extrusion (0, 0, -1) with the direction turned, one-line texts by
    # the extrusion or by their backward flag. A mirrored text of one kind stands first in the
    # file, one of the other kind last; none reads the same backward.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 200, 120)
    mirror = ezdxf.math.Matrix44.scale(-1, 1, 1)
    if mtext_first:
        msp.add_mtext("MIRROR-X MTEXT", dxfattribs={"insert": (-90, 110), "char_height": 4}).transform(mirror)
    else:
        msp.add_text("BACKWARD", dxfattribs={"insert": (90, 110), "height": 4, "text_generation_flag": 2})
    msp.add_text("TEXT AFTER", dxfattribs={"insert": (10, 90), "height": 4})
    msp.add_mtext("PLAIN\\PMTEXT", dxfattribs={"insert": (110, 95), "char_height": 4})
    msp.add_text("Xxp", dxfattribs={"insert": (-60, 60), "height": 4}).transform(mirror)
    msp.add_text("Kqe", dxfattribs={"insert": (150, 60), "height": 4, "text_generation_flag": 2})
    if mtext_first:
        msp.add_text("LAST Xxp", dxfattribs={"insert": (190, 10), "height": 4, "text_generation_flag": 2})
    else:
        msp.add_mtext("Xxp\\PLAST LINE", dxfattribs={"insert": (-190, 10), "char_height": 4,
                                                    "attachment_point": 9}).transform(mirror)
    doc.saveas(os.path.join(HERE, name))


def mtext_columns_empty(version, name):
    # A paragraph text of three columns whose middle one is empty: two column breaks in a row,
    # or (linked) an empty text between two full ones.
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    frame(msp, 0, 0, 80, 60)
    msp.add_mtext_static_columns(["ALPHA", "", "GAMMA"], width=15, gutter_width=5, height=20,
                                 dxfattribs={"insert": (10, 50), "char_height": 2})
    doc.saveas(os.path.join(HERE, name))


def text_style_arial():
    # A text in a TrueType style of a face this computer may lack (Arial).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 60, 40)
    style = doc.styles.new("Notes", dxfattribs={"font": "arial.ttf"})
    style.set_extended_font_data("Arial", italic=False, bold=False)
    msp.add_text("NOTE", dxfattribs={"insert": (10, 20), "height": 3, "style": "Notes"})
    doc.saveas(os.path.join(HERE, "text_style_arial.dxf"))


def text_leading_blanks():
    # Texts that start with blanks: a one-line survey label, a paragraph text whose first word
    # does not fit its width after its blanks, and one without a width.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 120, 100)
    msp.add_text(" 25.805", dxfattribs={"insert": (20, 80), "height": 2.5})
    msp.add_mtext(" " * 23 + "WORD WORD", dxfattribs={"insert": (20, 60), "char_height": 2.5, "width": 25})
    msp.add_mtext("  WORD", dxfattribs={"insert": (20, 30), "char_height": 2.5})
    doc.saveas(os.path.join(HERE, "text_leading_blanks.dxf"))


def mtext_columns_flowing(version, name):
    # Paragraph texts whose lines run on into the next column where a column's height is full:
    # columns of their own heights, and columns of one height; older files write the whole text in
    # the first of the linked texts.
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    frame(msp, 0, 0, 120, 60)
    msp.add_mtext_dynamic_manual_height_columns("HUND HUND HUND HUND HUND", width=15, gutter_width=5, heights=[6, 6],
                                                dxfattribs={"insert": (10, 50), "char_height": 2})
    msp.add_mtext_static_columns(["HUND HUND HUND HUND", "NHN"], width=15, gutter_width=5, height=6,
                                 dxfattribs={"insert": (60, 50), "char_height": 2})
    doc.saveas(os.path.join(HERE, name))


def polyline_widths():
    # Polylines drawn as bands: a constant width (group 43), a width tapering along each segment
    # (groups 40, 41) and no width, each once without and once with a lineweight (group 370).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    points = [(0, 0), (40, 0), (40, 20), (80, 20)]
    for row, lineweight in enumerate((None, 50)):
        attribs = {} if lineweight is None else {"lineweight": lineweight}
        dy = 60 * row
        constant = msp.add_lwpolyline([(x, y + dy) for x, y in points], dxfattribs=dict(attribs))
        constant.dxf.const_width = 2
        msp.add_lwpolyline([(x, y + dy + 30, 1 + i, 3 + i) for i, (x, y) in enumerate(points)],
                           format="xyse", dxfattribs=dict(attribs))
        msp.add_lwpolyline([(x + 100, y + dy) for x, y in points], dxfattribs=dict(attribs))
    # A closed one of a small constant width, as a survey draws its parcels.
    parcel = msp.add_lwpolyline([(100, 30), (140, 30), (140, 50), (100, 50)], close=True)
    parcel.dxf.const_width = 0.18
    doc.saveas(os.path.join(HERE, "polyline_widths.dxf"))


def texts_mirrored_directions():
    # Paragraph texts seen from below the plane (extrusion 0, 0, -1, as a mirror in x leaves
    # them) and from above, with no direction, with a rotation and with a direction along +X,
    # 30 degrees, 45 degrees, -45 degrees, +Y and -X; below them one-line texts mirrored by the
    # extrusion at rotations 0, 30, 90, 180 and 270 degrees and by the backward flag at 0 and 30
    # degrees. None reads the same backward; each stands in a cell of its own.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 480, 240)
    directions = [None, "rotation", (1, 0, 0), (0.8660254037844387, 0.5, 0), (1, 1, 0), (1, -1, 0), (0, 1, 0),
                  (-1, 0, 0)]
    for row, extrusion in enumerate(((0, 0, -1), (0, 0, 1))):
        for column, direction in enumerate(directions):
            x, y = 30 + 60 * column, 120 + 80 * row
            mtext = msp.add_mtext("Fp", dxfattribs={"char_height": 5, "extrusion": extrusion,
                                                    "insert": (x, y), "attachment_point": 7})
            if direction == "rotation":
                mtext.dxf.rotation = 30
            elif direction is not None:
                mtext.dxf.text_direction = direction
    for column, rotation in enumerate((0, 30, 90, 180, 270)):
        # Given in the text's own plane, where x runs the other way: the drawing's x is -x there.
        msp.add_text("Fp", dxfattribs={"height": 5, "rotation": rotation, "extrusion": (0, 0, -1),
                                       "insert": (-(30 + 60 * column), 40)})
    for column, rotation in enumerate((0, 30)):
        msp.add_text("Fp", dxfattribs={"height": 5, "rotation": rotation, "text_generation_flag": 2,
                                       "insert": (330 + 60 * column, 40)})
    doc.saveas(os.path.join(HERE, "texts_mirrored_directions.dxf"))

def paper_space_layouts():
    # A model space with a line and a polyline of the older kind (a POLYLINE with its VERTEX and
    # SEQEND records), the active layout with a line, a circle, a text and a viewport, and a
    # second layout with a block placed with two attributes and an older polyline.
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 100, 60)
    msp.add_polyline2d([(10, 10), (50, 10), (50, 40), (10, 40)])
    active = doc.layout("Layout1")
    active.add_line((10, 10), (90, 10))
    active.add_circle((50, 50), radius=20)
    active.add_text("TITOLO", dxfattribs={"insert": (10, 80), "height": 5})
    active.add_viewport(center=(150, 100), size=(100, 80), view_center_point=(50, 30), view_height=60)
    block = doc.blocks.new("CARTIGLIO")
    block.add_line((0, 0), (40, 0))
    block.add_attdef("NOME", (2, 2), dxfattribs={"height": 2})
    block.add_attdef("DATA", (2, 6), dxfattribs={"height": 2})
    second = doc.layouts.new("Layout2")
    second.add_blockref("CARTIGLIO", (10, 10)).add_auto_attribs({"NOME": "Pianta", "DATA": "2026"})
    second.add_polyline2d([(0, 0), (30, 0), (30, 20)])
    doc.saveas(os.path.join(HERE, "paper_space_layouts.dxf"))

def text_style_font_files():
    # Texts in TrueType styles that name only their font file, no face: a face this computer may
    # lack (arial.ttf), the bold file of another (TIMESBD.TTF, in capitals), a third (cour.ttf) and
    # a file this computer has (DejaVuSans.ttf).
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    frame(msp, 0, 0, 60, 60)
    for row, font in enumerate(("arial.ttf", "TIMESBD.TTF", "cour.ttf", "DejaVuSans.ttf")):
        name = "Font%d" % row
        doc.styles.new(name, dxfattribs={"font": font})
        msp.add_text("NOTE", dxfattribs={"insert": (10, 10 + 10 * row), "height": 3, "style": name})
    doc.saveas(os.path.join(HERE, "text_style_font_files.dxf"))

def texts_scripts():
    # Texts in Greek, Cyrillic and Japanese (UTF-8, R2018), which the program's code page lacks:
    # plain, backward, and mirrored by the extrusion, one-line and paragraph texts.
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    frame(msp, 0, 0, 200, 80)
    mirror = ezdxf.math.Matrix44.scale(-1, 1, 1)
    msp.add_text("Ωμέγα δ", dxfattribs={"insert": (10, 10), "height": 4})
    msp.add_mtext("Жёлтый\\P東京駅", dxfattribs={"insert": (10, 60), "char_height": 4})
    msp.add_text("Жук", dxfattribs={"insert": (150, 10), "height": 4, "text_generation_flag": 2})
    msp.add_mtext("Фp", dxfattribs={"insert": (-100, 60), "char_height": 4}).transform(mirror)
    msp.add_text("ЯR", dxfattribs={"insert": (-150, 40), "height": 4}).transform(mirror)
    doc.saveas(os.path.join(HERE, "texts_scripts.dxf"))

if __name__ == "__main__":
    # A name given runs only that function: python3 make_fixtures.py polyline_widths
    if len(sys.argv) > 1:
        for name in sys.argv[1:]:
            globals()[name]()
        sys.exit(0)
    hatch_holes()
    arcs("R12", "arcs_r12.dxf")
    extrusion()
    inserts("R2000", "inserts.dxf")
    inserts("R12", "inserts_r12.dxf")
    mtexts()
    mtext_columns("R2018", "mtext_columns.dxf")
    mtext_columns("R2013", "mtext_columns_linked.dxf")
    paper_space()
    attributes()
    empty_instances()
    long_text()
    hidden_entities()
    deep_nesting(64, "nesting_64.dxf")
    deep_nesting(65, "nesting_65.dxf")
    text_justifications(0, "text_justified.dxf")
    text_justifications(2, "text_justified_backward.dxf")
    text_justifications(4, "text_justified_upside_down.dxf")
    text_justifications(6, "text_justified_both.dxf")
    text_fit_aligned()
    mtext_wrapped()
    mtext_columns_at_end()
    long_line()
    wide_text()
    mtext_codes()
    mtext_aligned()
    mtext_mirrored()
    mtext_columns_flowing("R2018", "mtext_columns_flowing.dxf")
    mtext_columns_flowing("R2013", "mtext_columns_flowing_linked.dxf")
    texts_mirrored(True, "texts_mirrored_first.dxf")
    texts_mirrored(False, "texts_mirrored_last.dxf")
    text_leading_blanks()
    text_style_arial()
    mtext_columns_empty("R2018", "mtext_columns_empty.dxf")
    mtext_columns_empty("R2013", "mtext_columns_empty_linked.dxf")
    polyline_widths()
    texts_mirrored_directions()
    paper_space_layouts()
    text_style_font_files()
    texts_scripts()
