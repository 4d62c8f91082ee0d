#!/usr/bin/env python3
"""Draws the bars' pictures (24-bit BMP) into ../resources: plain glyphs in
white and cyan on the bars' dark gradient. Run it again after changing a
glyph; the pictures are kept in the repository."""
import math, os, struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'resources')
WHITE, CYAN, RED, GREEN, YELLOW, GREY = (255, 255, 255), (0, 255, 252), (226, 0, 26), (60, 200, 90), (250, 210, 40), (150, 152, 155)

class Picture:
    def __init__(self, w=33, h=33):
        self.w, self.h = w, h
        top, bottom = (0x3d, 0x3f, 0x41), (0x2e, 0x30, 0x32)
        self.px = [[tuple(int(top[c] + (bottom[c] - top[c]) * y / max(h - 1, 1)) for c in range(3)) for _ in range(w)] for y in range(h)]
    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c
    def box(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)
    def frame(self, x0, y0, x1, y1, c, t=1):
        self.box(x0, y0, x1, y0 + t - 1, c); self.box(x0, y1 - t + 1, x1, y1, c)
        self.box(x0, y0, x0 + t - 1, y1, c); self.box(x1 - t + 1, y0, x1, y1, c)
    def line(self, x0, y0, x1, y1, c, t=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(n + 1):
            x, y = x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n
            for dx in range(t):
                for dy in range(t):
                    self.dot(x + dx - t // 2, y + dy - t // 2, c)
    def ellipse(self, cx, cy, rx, ry, c, fill=False):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if (fill and d <= 1) or (not fill and abs(math.sqrt(d) - 1) < 0.08):
                    self.dot(x, y, c)
    def triangle(self, pts, c):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(int(min(xs)), int(max(xs)) + 1):
                def side(a, b):
                    return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])
                s = [side(pts[i], pts[(i + 1) % 3]) for i in range(3)]
                if all(v >= 0 for v in s) or all(v <= 0 for v in s):
                    self.dot(x, y, c)
    def save(self, name):
        row = (self.w * 3 + 3) // 4 * 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for x in range(self.w):
                r, g, b = self.px[y][x]
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(OUT, name + '.bmp'), 'wb') as f:
            f.write(header + info + data)

def arrow(p, x0, y0, x1, y1, c):
    p.line(x0, y0, x1, y1, c, 2)
    a = math.atan2(y1 - y0, x1 - x0)
    for s in (0.6, -0.6):
        p.line(x1, y1, x1 - 6 * math.cos(a + s), y1 - 6 * math.sin(a + s), c, 2)

def draw(name, w=33, h=33):
    def deco(f):
        p = Picture(w, h); f(p); p.save(name); return f
    return deco

# --- drawing bar (51 or 33 wide; drop-downs 17)
@draw('DrawLine', 51)
def _(p): p.line(14, 24, 37, 9, WHITE, 2)
@draw('DrawRect', 51)
def _(p): p.frame(14, 9, 37, 24, WHITE, 2)
@draw('DrawElipse', 51)
def _(p): p.ellipse(25, 16, 12, 8, WHITE)
@draw('DrawText', 51)
def _(p):
    p.frame(12, 7, 39, 26, GREY); p.box(18, 10, 33, 12, WHITE); p.box(25, 10, 27, 23, WHITE)
@draw('DrawPicture', 51)
def _(p):
    p.frame(13, 8, 38, 25, WHITE); p.triangle([(15, 23), (24, 13), (31, 23)], GREEN); p.ellipse(33, 13, 2.5, 2.5, YELLOW, True)
@draw('DrawThickness', 33)
def _(p):
    for i, t in enumerate((1, 2, 3)):
        p.box(7, 9 + i * 6, 26, 9 + i * 6 + t - 1, WHITE)
@draw('DrawApply', 33)
def _(p): p.line(9, 24, 23, 10, WHITE, 2); p.box(7, 26, 26, 28, CYAN)
@draw('DrawFill', 33)
def _(p): p.frame(8, 8, 24, 22, WHITE); p.box(10, 10, 22, 20, CYAN); p.box(7, 26, 26, 28, CYAN)
@draw('DropDown', 17)
def _(p): p.triangle([(4, 14), (12, 14), (8, 19)], WHITE)
for name, horizontal, where in (('DrawAlignLeft', False, 'low'), ('DrawAlignRight', False, 'high'),
                                ('DrawAlignTop', True, 'low'), ('DrawAlignBottom', True, 'high')):
    p = Picture(51, 33)
    if not horizontal:
        x = 13 if where == 'low' else 37
        p.box(x, 6, x + 1, 27, CYAN)
        p.frame(15 if where == 'low' else 22, 9, 30 if where == 'low' else 35, 14, WHITE)
        p.frame(15 if where == 'low' else 27, 19, 25 if where == 'low' else 35, 24, WHITE)
    else:
        y = 5 if where == 'low' else 27
        p.box(12, y, 39, y + 1, CYAN)
        p.frame(15, 7 if where == 'low' else 12, 21, 25 if where == 'low' else 26, WHITE)
        p.frame(28, 7 if where == 'low' else 18, 34, 18 if where == 'low' else 26, WHITE)
    p.save(name)
p = Picture(51, 33); p.box(25, 5, 25, 28, CYAN); p.frame(17, 8, 33, 13, WHITE); p.frame(20, 19, 30, 24, WHITE); p.save('DrawCenterH')
p = Picture(51, 33); p.box(12, 16, 39, 16, CYAN); p.frame(15, 8, 21, 25, WHITE); p.frame(28, 11, 34, 22, WHITE); p.save('DrawCenterV')
p = Picture(51, 33)
for x in (12, 22, 32): p.frame(x, 11, x + 6, 21, WHITE)
p.save('DrawArrangeH')
p = Picture(51, 33)
for y in (5, 14, 23): p.frame(19, y, 31, y + 5, WHITE)
p.save('DrawArrangeV')
p = Picture(51, 33); p.frame(13, 13, 29, 26, GREY); p.box(21, 7, 37, 20, WHITE); p.save('DrawFg')
p = Picture(51, 33); p.box(21, 7, 37, 20, GREY); p.box(13, 13, 29, 26, 0 and WHITE or (0x3b, 0x3d, 0x3f)); p.frame(13, 13, 29, 26, WHITE); p.save('DrawBg')
p = Picture(51, 33); p.frame(11, 6, 40, 27, CYAN); p.frame(15, 10, 25, 18, WHITE); p.ellipse(31, 20, 5, 4, WHITE); p.save('DrawGroup')
p = Picture(51, 33)
for x in range(11, 41, 4): p.box(x, 6, x + 1, 6, CYAN); p.box(x, 27, x + 1, 27, CYAN)
p.frame(15, 10, 25, 18, WHITE); p.ellipse(31, 20, 5, 4, WHITE); p.save('DrawUngroup')

# --- standard bar (33 x 33)
@draw('StdNew')
def _(p): p.frame(10, 6, 23, 26, WHITE); p.triangle([(19, 6), (23, 6), (23, 10)], CYAN)
@draw('StdOpen')
def _(p): p.frame(7, 11, 25, 25, YELLOW); p.box(7, 9, 14, 11, YELLOW); arrow(p, 16, 19, 24, 7, WHITE)
@draw('StdSave')
def _(p): p.frame(8, 7, 25, 25, WHITE); p.box(12, 7, 21, 13, CYAN); p.frame(12, 18, 21, 25, WHITE)
@draw('StdCut')
def _(p): p.line(11, 7, 20, 20, WHITE, 2); p.line(22, 7, 13, 20, WHITE, 2); p.ellipse(11, 23, 3, 3, CYAN); p.ellipse(22, 23, 3, 3, CYAN)
@draw('StdCopy')
def _(p): p.frame(7, 6, 19, 21, GREY); p.box(14, 12, 26, 27, (0x36, 0x38, 0x3a)); p.frame(14, 12, 26, 27, WHITE)
@draw('StdPaste')
def _(p): p.frame(8, 8, 22, 26, YELLOW); p.box(12, 6, 18, 9, GREY); p.box(16, 14, 26, 27, (0x36, 0x38, 0x3a)); p.frame(16, 14, 26, 27, WHITE)
@draw('StdUndo')
def _(p):
    for a in range(200, 360, 4): p.dot(17 + 8 * math.cos(math.radians(a)), 18 + 8 * math.sin(math.radians(a)), WHITE)
    arrow(p, 14, 10, 9, 18, WHITE)
@draw('StdRedo')
def _(p):
    for a in range(180, 340, 4): p.dot(16 + 8 * math.cos(math.radians(a)), 18 + 8 * math.sin(math.radians(a)), WHITE)
    arrow(p, 19, 10, 24, 18, WHITE)
@draw('StdPrint')
def _(p): p.frame(11, 5, 22, 13, WHITE); p.frame(6, 13, 27, 23, WHITE); p.box(11, 20, 22, 27, WHITE); p.dot(24, 16, GREEN)
@draw('StdHelp')
def _(p):
    p.ellipse(16, 16, 11, 11, CYAN)
    for a in range(180, 400, 5): p.dot(16 + 4 * math.cos(math.radians(a)), 12 + 4 * math.sin(math.radians(a)), WHITE)
    p.box(16, 16, 17, 19, WHITE); p.box(16, 22, 17, 23, WHITE)
@draw('EditMode')
def _(p): p.line(8, 25, 23, 10, WHITE, 3); p.triangle([(6, 27), (8, 22), (11, 25)], YELLOW); p.line(22, 8, 26, 12, CYAN, 2)
@draw('SimuMode')
def _(p): p.frame(6, 9, 27, 24, WHITE); p.line(9, 20, 14, 20, GREEN); p.line(14, 20, 14, 13, GREEN); p.line(14, 13, 21, 13, GREEN); p.line(21, 13, 21, 20, GREEN); p.line(21, 20, 25, 20, GREEN)
@draw('DebugMode')
def _(p): p.ellipse(16, 17, 6, 8, WHITE, True); p.ellipse(16, 8, 3, 3, WHITE, True); [p.line(16 + s * 6, y, 16 + s * 11, y + d, WHITE) for s in (-1, 1) for y, d in ((13, -3), (18, 0), (23, 3))]
@draw('DwlPrg')
def _(p): p.frame(6, 20, 26, 27, WHITE); arrow(p, 16, 5, 16, 17, CYAN)
@draw('UplPrg')
def _(p): p.frame(6, 20, 26, 27, WHITE); arrow(p, 16, 17, 16, 5, CYAN)
@draw('CmpPrg')
def _(p): p.frame(5, 7, 14, 25, WHITE); p.frame(19, 7, 28, 25, WHITE); p.box(15, 13, 18, 14, CYAN); p.box(15, 18, 18, 19, CYAN)
@draw('DiagCtrl')
def _(p): p.frame(6, 7, 26, 25, WHITE); p.line(8, 17, 12, 17, GREEN); p.line(12, 17, 15, 10, GREEN); p.line(15, 10, 18, 23, GREEN); p.line(18, 23, 21, 17, GREEN); p.line(21, 17, 24, 17, GREEN)
@draw('MarRazProg')
def _(p): p.triangle([(8, 7), (8, 25), (22, 16)], GREEN); p.box(23, 21, 28, 26, WHITE); p.box(24, 22, 27, 25, (0x30, 0x32, 0x34))
@draw('MarProg')
def _(p): p.triangle([(10, 7), (10, 25), (25, 16)], GREEN)
@draw('StopPrg')
def _(p): p.box(9, 9, 23, 23, RED)
for i in range(4):
    p = Picture(33, 33)
    p.ellipse(16, 16, 10, 10, GREY)
    a = math.radians(i * 90 - 90)
    p.line(16, 16, 16 + 9 * math.cos(a), 16 + 9 * math.sin(a), GREEN, 3)
    p.save('ProgRun%d' % (i + 1))

# --- zoom/gauge strip: zoom pictures and the link state
@draw('But_Plus_Zoom', 24, 24)
def _(p): p.ellipse(10, 10, 7, 7, WHITE); p.line(15, 15, 21, 21, WHITE, 3); p.box(7, 9, 13, 10, CYAN); p.box(9, 7, 10, 13, CYAN)
@draw('But_Moins_Zoom', 24, 24)
def _(p): p.ellipse(10, 10, 7, 7, WHITE); p.line(15, 15, 21, 21, WHITE, 3); p.box(7, 9, 13, 10, CYAN)
@draw('Ethernet', 30, 30)
def _(p): p.frame(7, 8, 22, 20, WHITE); [p.box(x, 11, x, 13, CYAN) for x in range(10, 21, 2)]; p.box(12, 20, 17, 25, WHITE)
@draw('USB', 30, 30)
def _(p):
    p.line(15, 4, 15, 25, WHITE, 2); p.triangle([(12, 6), (18, 6), (15, 2)], WHITE)
    p.line(15, 15, 9, 11, WHITE); p.box(7, 9, 9, 11, CYAN); p.line(15, 19, 21, 15, WHITE); p.ellipse(21, 14, 2, 2, CYAN, True)
    p.ellipse(15, 26, 3, 3, WHITE, True)
