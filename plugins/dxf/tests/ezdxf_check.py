#!/usr/bin/python3
"""Reads a DXF file with ezdxf, an independent reader, in recover mode and checks it.

Usage: ezdxf_check.py FILE.dxf [EXPECTATIONS]

The file passes when the reader reports no error and no fix. EXPECTATIONS holds one Python
expression per line (empty lines and lines starting with # are skipped) that must be true; the
names available are doc, msp, close(a, b) (numbers or points equal within 1e-6), kinds(layout)
(the entity types of a layout in order) and block(insert) (the block an INSERT refers to).
Exit status 0 when everything holds, 1 otherwise, 2 when ezdxf itself is missing.
"""
import sys

try:
    import ezdxf
    from ezdxf import recover
except ImportError as error:
    print(f"ezdxf is not installed for {sys.executable}: {error}")
    sys.exit(2)

TOLERANCE = 1e-6


def close(a, b):
    try:
        a, b = list(a), list(b)
    except TypeError:
        a, b = [a], [b]
    if len(a) != len(b):
        return False
    pairs = zip(a, b)
    return all(abs(float(x) - float(y)) <= TOLERANCE for x, y in pairs)


def main():
    path = sys.argv[1]
    doc, auditor = recover.readfile(path)
    failed = False
    for error in auditor.errors:
        print(f"reader error: {error.message}")
        failed = True
    for fix in auditor.fixes:
        print(f"reader fix: {fix.message}")
        failed = True
    msp = doc.modelspace()
    names = {
        "doc": doc,
        "msp": msp,
        "close": close,
        "kinds": lambda layout: [e.dxftype() for e in layout],
        "block": lambda insert: doc.blocks.get(insert.dxf.name),
        "math": __import__("math"),
    }
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                try:
                    holds = eval(line, names)
                except Exception as error:  # a failed look-up is a failed expectation
                    print(f"line {number}: {line}: {type(error).__name__}: {error}")
                    failed = True
                    continue
                if not holds:
                    print(f"line {number} does not hold: {line}")
                    failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
