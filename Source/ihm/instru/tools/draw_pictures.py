#!/usr/bin/env python3
"""Draws the instrumentation bar's eight pictures (33 x 33, 24-bit BMP) into
../resources: recording in red, playing in green, on the bars' dark face.
Run it again after changing a glyph; the pictures are kept in the repository."""
import os, struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
RED, GREEN, WHITE, FACE = (226, 0, 26), (60, 200, 90), (255, 255, 255), (0x36, 0x38, 0x3a)
SIZE = 33

class Picture:
    def __init__(self):
        self.px = [[FACE] * SIZE for _ in range(SIZE)]
    def box(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px[y][x] = c
    def disc(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = c
    def play(self, x0, y0, h, c):
        for dy in range(h + 1):
            reach = min(dy, h - dy)
            self.box(x0, y0 + dy, x0 + reach, y0 + dy, c)
    def gear(self, c):
        # A spanner-like mark for the settings: a ring with four teeth.
        self.disc(16, 16, 9, c)
        self.disc(16, 16, 4, FACE)
        for x0, y0, x1, y1 in ((14, 4, 18, 7), (14, 25, 18, 28), (4, 14, 7, 18), (25, 14, 28, 18)):
            self.box(x0, y0, x1, y1, c)
    def save(self, name):
        row = (SIZE * 3 + 3) // 4 * 4
        data = bytearray()
        for y in range(SIZE - 1, -1, -1):
            line = bytearray(b''.join(bytes((b, g, r)) for r, g, b in self.px[y]))
            data += line + bytes(row - len(line))
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(OUT, name + '.bmp'), 'wb') as f:
            f.write(header + info + data)

for prefix, colour in (('InstrAcq', RED), ('InstrPlay', GREEN)):
    p = Picture()
    if prefix == 'InstrAcq':
        p.disc(16, 16, 9, colour)
    else:
        p.play(11, 7, 18, colour)
    p.save(prefix + ('Record' if prefix == 'InstrAcq' else 'Play'))
    p = Picture(); p.box(10, 8, 14, 24, colour); p.box(18, 8, 22, 24, colour); p.save(prefix + 'Pause')
    p = Picture(); p.box(9, 9, 23, 23, colour); p.save(prefix + 'Stop')
    p = Picture(); p.gear(colour); p.save(prefix + 'Setup')
