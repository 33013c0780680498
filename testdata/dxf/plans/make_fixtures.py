#!/usr/bin/python3
# Writes the DXF files of this folder with python3-ezdxf, as another program would write them:
# plans whose numbers, names and layers must come through an import and an export unchanged.
# Run again after a change: /usr/bin/python3 make_fixtures.py
import os

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def survey():
    # A survey plan in metres at its real coordinates (tenth of a millimetre and finer), with
    # labels in a plain, a bold and an italic TrueType style.
    doc = ezdxf.new("R2000")
    bold = doc.styles.new("GRASSETTO", dxfattribs={"font": "DejaVuSans-Bold.ttf"})
    bold.set_extended_font_data(family="DejaVu Sans", italic=False, bold=True)
    italic = doc.styles.new("CORSIVO", dxfattribs={"font": "DejaVuSerif-Italic.ttf"})
    italic.set_extended_font_data(family="DejaVu Serif", italic=True, bold=False)
    plain = doc.styles.new("NORMALE", dxfattribs={"font": "LiberationSans-Regular.ttf"})
    plain.set_extended_font_data(family="Liberation Sans", italic=False, bold=False)
    msp = doc.modelspace()
    x, y = 310000.123456, 5820040.987654
    msp.add_line((x, y), (x + 12.345678, y + 0.000321))
    msp.add_line((x + 12.345678, y + 0.000321), (x + 12.3, y + 25.4321098))
    msp.add_circle((x + 3.21, y + 4.56789), 0.123456)
    msp.add_arc((x + 7.654321, y + 1.234567), 2.5, 10.5, 100.25)
    msp.add_lwpolyline([(x, y + 30.000001), (x + 5.5, y + 30.5), (x + 9.87654, y + 31.0)])
    msp.add_text("P101", dxfattribs={"insert": (x + 1.234567, y + 2.345678), "height": 0.2,
                                     "style": "NORMALE"})
    msp.add_text("Confine", dxfattribs={"insert": (x + 20.5, y + 10.25), "height": 5, "style": "GRASSETTO"})
    msp.add_text("Strada", dxfattribs={"insert": (x + 20.5, y + 20.75), "height": 5, "style": "CORSIVO"})
    doc.saveas(os.path.join(HERE, "survey.dxf"))


def callouts():
    # Callout bubbles: a block of a circle with a number attribute, placed on the layer BOLLE,
    # which is off, and on the layer 0; the attributes stand on the layer NUMERI, which is on. A
    # frame on the layer 0 gives the drawing its extents.
    doc = ezdxf.new("R2000")
    doc.layers.new("BOLLE", dxfattribs={"color": 1}).off()
    doc.layers.new("NUMERI", dxfattribs={"color": 5})
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True)
    block = doc.blocks.new("BOLLA")
    block.add_circle((0, 0), 4)
    block.add_attdef("N", (-2, -1.5), dxfattribs={"height": 3})
    for x, layer, number in ((25, "BOLLE", "43"), (75, "0", "44")):
        insert = msp.add_blockref("BOLLA", (x, 30), dxfattribs={"layer": layer})
        insert.add_attrib("N", number, (x - 2, 28.5), dxfattribs={"height": 3, "layer": "NUMERI"})
    doc.saveas(os.path.join(HERE, "callouts.dxf"))


def lettering(version, page, layer, latin, name):
    # Texts and names in Russian and in a Latin script: the Cyrillic letters have no place in the
    # program's code page, the others have (ß, à, é, °, €, the en dash). Written in the code page
    # given (R2000; its Latin text and layer only of characters that code page holds), in the
    # code page ANSI_1252 with the Cyrillic letters written as "\U+XXXX" (R2000, no page given)
    # or in UTF-8 (R2018).
    doc = ezdxf.new(version)
    if page is not None and page != "ANSI_1252":
        doc.header["$DWGCODEPAGE"] = page
        doc.encoding = "cp" + page[5:]
    msp = doc.modelspace()
    doc.layers.new("Фундамент", dxfattribs={"color": 1})
    doc.layers.new(layer, dxfattribs={"color": 3})
    block = doc.blocks.new("Блок")
    block.add_line((0, 0), (1, 0))
    msp.add_blockref("Блок", (0, 5), dxfattribs={"layer": "Фундамент"})
    msp.add_text("ст.426 Фундамент", dxfattribs={"insert": (0, 0), "height": 1, "layer": "Фундамент"})
    msp.add_text(latin, dxfattribs={"insert": (0, 2), "height": 1, "layer": layer})
    msp.add_text("Фасад", dxfattribs={"insert": (0, 4), "height": 1, "layer": layer})
    doc.saveas(os.path.join(HERE, name))


if __name__ == "__main__":
    survey()
    callouts()
    lettering("R2000", "ANSI_1251", "Quote", "Quota 25 °C – 3 €", "lettering_1251.dxf")
    lettering("R2000", "ANSI_1252", "Straße", "Città – 25 °C, café 3 €", "lettering_escaped.dxf")
    lettering("R2018", None, "Straße", "Città – 25 °C, café 3 €", "lettering_utf8.dxf")
