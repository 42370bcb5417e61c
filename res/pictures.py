#!/usr/bin/env python3
"""Draws the program's pictures and writes them as Windows icon and cursor
files beside this script:

  setup.ico     icon 128, the program: a box with an arrow going in
  winsock.ico   icon 132, the Winsock 2 warning: a warning sign over a
                network cable
  linkhand.cur  cursor 133, a pointing hand (black and white, hot spot at
                the fingertip, 12,1 of 32)

Icons carry 16, 24, 32, 48 and 64 pixel images in 16 colours (a picture
needs no more, and the five sizes in 256 colours would cost setup.exe some
18 KB): the system
metrics ask for 16 and 32 at 96 DPI, 24 and 48 at 144 DPI, 32 and 64 at
192 DPI, and an icon stretched from another size is blurred. The cursor
carries 32, 48 and 64 pixel images for the same reason.

Each picture is a list of filled shapes in a unit square, rasterised at
pixel centres; a shape's border pixels are drawn darker, so every size gets
a crisp outline. Run it after changing a picture and commit the results:
    python3 res/pictures.py            # writes the three files
    python3 res/pictures.py --png DIR  # also writes enlarged previews
Needs only the Python standard library.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- shapes

def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y):
                if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                    hit = not hit
        return hit
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def darker(c, f=0.45):
    return tuple(int(v * f) for v in c)


def render(layers, size, outline=True):
    """layers: (shape, colour) from back to front. Returns rows of colours
    (None = transparent)."""
    ids = [[-1] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / size, (y + 0.5) / size
            for i, (shape, _) in enumerate(layers):
                if shape(u, v):
                    ids[y][x] = i
    img = [[None] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            i = ids[y][x]
            if i < 0:
                continue
            colour = layers[i][1]
            if outline:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    n = ids[ny][nx] if 0 <= nx < size and 0 <= ny < size else -1
                    # A border against the background or a shape behind.
                    if n < i:
                        colour = darker(colour)
                        break
            img[y][x] = colour
    return img


# ---------------------------------------------------------------- pictures

def setup_icon(size):
    tan, side, top = (214, 160, 88), (168, 116, 60), (236, 196, 132)
    green = (52, 168, 72)
    return render([
        (polygon([(0.10, 0.46), (0.62, 0.46), (0.62, 0.94), (0.10, 0.94)]), tan),
        (polygon([(0.62, 0.46), (0.90, 0.32), (0.90, 0.80), (0.62, 0.94)]), side),
        (polygon([(0.10, 0.46), (0.38, 0.32), (0.90, 0.32), (0.62, 0.46)]), top),
        (union(rect(0.40, 0.03, 0.60, 0.36),
               polygon([(0.24, 0.32), (0.76, 0.32), (0.50, 0.62)])), green),
    ], size)


def winsock_icon(size):
    yellow, cable, plug = (250, 206, 20), (60, 90, 200), (150, 150, 160)
    black = (16, 16, 16)
    return render([
        (rect(0.00, 0.78, 0.56, 0.88), cable),
        (rect(0.56, 0.72, 0.90, 0.94), plug),
        (rect(0.90, 0.76, 1.00, 0.80), plug),
        (rect(0.90, 0.86, 1.00, 0.90), plug),
        (polygon([(0.50, 0.02), (0.96, 0.70), (0.04, 0.70)]), yellow),
        (union(polygon([(0.44, 0.22), (0.56, 0.22), (0.53, 0.50), (0.47, 0.50)]),
               rect(0.45, 0.55, 0.55, 0.64)), black),
    ], size)


ICON_SIZES = (16, 24, 32, 48, 64)
CURSOR_SIZES = (32, 48, 64)


def hand_hot_spot(size):
    return (12 * size // 32, 1 * size // 32)


def hand_cursor(size=32):
    """Black outline, white inside, drawn on a 32 x 32 grid and scaled to
    size; the index finger's tip is the hot spot (hand_hot_spot)."""
    s = 32.0
    def r(x0, y0, x1, y1):
        return rect(x0 / s, y0 / s, x1 / s, y1 / s)
    def e(cx, cy, rx, ry):
        return ellipse(cx / s, cy / s, rx / s, ry / s)
    finger = union(r(10, 2, 15, 14), e(12.5, 2.5, 2.5, 2.5))
    knuckles = union(r(15, 8, 19, 16), e(17, 8.5, 2, 2),
                     r(19, 9, 23, 16), e(21, 9.5, 2, 2),
                     r(23, 10, 27, 16), e(25, 10.5, 2, 2))
    thumb = polygon([(x / s, y / s) for x, y in [(4, 15), (6, 13), (11, 17), (11, 22), (9, 22)]])
    palm = union(r(10, 14, 27, 24), e(18.5, 24, 8.5, 3))
    cuff = r(12, 26, 26, 31)
    img = render([(thumb, (255, 255, 255)), (palm, (255, 255, 255)),
                  (finger, (255, 255, 255)), (knuckles, (255, 255, 255)),
                  (cuff, (255, 255, 255))], size)
    # The outline of each layer is darkened white, which is not black: make
    # every border pixel black, and add the finger separations.
    img = [[None if c is None else ((255, 255, 255) if c == (255, 255, 255) else (0, 0, 0))
            for c in row] for row in img]
    k = size / s
    for x, y0, y1 in ((15, 7, 14), (19, 8, 14), (23, 9, 14)):
        for y in range(int(y0 * k), int(y1 * k)):
            if img[y][int(x * k)] is not None:
                img[y][int(x * k)] = (0, 0, 0)
    return img


# ---------------------------------------------------------------- files

def dib_4bit(img):
    """A 16-colour DIB: two pixels a byte, rows padded to four bytes."""
    size = len(img)
    # Entry 0 is black, for the transparent pixels: the system draws an icon
    # by masking the background (AND) and then combining the colour image
    # with it (XOR), so anything but black there would tint the background.
    palette = [(0, 0, 0)]
    for row in img:
        for c in row:
            if c is not None and c not in palette:
                palette.append(c)
    assert len(palette) <= 16, "too many colours for 16"
    palette += [(0, 0, 0)] * (16 - len(palette))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 0, 0)
    pal = b''.join(struct.pack('<BBBB', b, g, r_, 0) for r_, g, b in palette)
    stride = ((size * 4 + 31) // 32) * 4
    stride_and = ((size + 31) // 32) * 4
    xor = b''
    andmask = b''
    for row in reversed(img):  # bottom-up
        line = bytearray(stride)
        bits = bytearray(stride_and)
        for x, c in enumerate(row):
            if c is None:
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                line[x // 2] |= palette.index(c) << (4 if x % 2 == 0 else 0)
        xor += bytes(line)
        andmask += bytes(bits)
    return header + pal + xor + andmask


def dib_1bit(img):
    size = len(img)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    pal = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    stride = ((size + 31) // 32) * 4
    xor = b''
    andmask = b''
    for row in reversed(img):
        xbits, abits = bytearray(stride), bytearray(stride)
        for x, c in enumerate(row):
            if c is None:
                abits[x // 8] |= 0x80 >> (x % 8)
            elif c == (255, 255, 255):
                xbits[x // 8] |= 0x80 >> (x % 8)
        xor += bytes(xbits)
        andmask += bytes(abits)
    return header + pal + xor + andmask


def write_group(path, kind, images):
    """kind 1 = icon, 2 = cursor; images: (size, dib, field4, field5) where
    the two fields are planes/bit count for icons, hot spot for cursors."""
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for size, dib, f4, f5, colours in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, f4, f5, len(dib), offset)
        offset += len(dib)
    for image in images:
        out += image[1]
    with open(path, 'wb') as f:
        f.write(out)


def write_png(path, img, scale):
    size = len(img) * scale
    raw = b''
    for row in img:
        line = b'\0' + b''.join(
            (bytes((200, 200, 200, 255)) if c is None else bytes(c + (255,))) * scale for c in row)
        raw += line * scale
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def main():
    setup = {n: setup_icon(n) for n in ICON_SIZES}
    warn = {n: winsock_icon(n) for n in ICON_SIZES}
    hand = {n: hand_cursor(n) for n in CURSOR_SIZES}
    write_group(os.path.join(HERE, 'setup.ico'), 1,
                [(n, dib_4bit(img), 1, 4, 16) for n, img in setup.items()])
    write_group(os.path.join(HERE, 'winsock.ico'), 1,
                [(n, dib_4bit(img), 1, 4, 16) for n, img in warn.items()])
    write_group(os.path.join(HERE, 'linkhand.cur'), 2,
                [(n, dib_1bit(img)) + hand_hot_spot(n) + (2,) for n, img in hand.items()])
    if len(sys.argv) == 3 and sys.argv[1] == '--png':
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, images in (('setup', setup), ('winsock', warn), ('linkhand', hand)):
            for n, img in images.items():
                write_png(os.path.join(sys.argv[2], '%s-%d.png' % (name, n)), img, 512 // n)


if __name__ == '__main__':
    main()
