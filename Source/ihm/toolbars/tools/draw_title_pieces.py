#!/usr/bin/env python3
"""Draws the title-block bar's caption pieces (PNG, left cap, middle, right
cap per state) into the shell's built-in pictures: 851/1068/853 plain,
1075/1073/1074 pressed, 1078/1076/1077 hover. Outside the rounded caps lies
the text buttons' transparent grey (192, 192, 192)."""
import os, struct, zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'app', 'resources', 'pictures')
H = 22
CLEAR = (192, 192, 192)

def png(name, rows):
    w, h = len(rows[0]), len(rows)
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(OUT, '%04d.png' % name), 'wb') as f:
        f.write(data)

def pieces(left, middle, right, face, border):
    def column(x_edge):
        return [border if y in (0, H - 1) else face for y in range(H)]
    mid = [[px] for px in column(None)]
    cap = []
    for y in range(H):
        row = []
        for x in range(6):
            # A quarter round of radius 5 at the outer corners.
            dx, dy = 5 - x, min(y, H - 1 - y)
            inside = dy >= 5 or (dx * dx + (5 - dy) * (5 - dy)) <= 25
            edge = inside and (x == 0 or y in (0, H - 1) or (dx * dx + (5 - dy) * (5 - dy)) > 16 and dy < 5)
            row.append(CLEAR if not inside else border if edge else face)
        cap.append(row)
    png(left, cap)
    png(middle, [[r[0]] for r in mid])
    png(right, [list(reversed(r)) for r in cap])

pieces(851, 1068, 853, (255, 255, 255), (150, 152, 155))
pieces(1075, 1073, 1074, (196, 226, 250), (3, 90, 178))
pieces(1078, 1076, 1077, (226, 242, 255), (4, 109, 182))
