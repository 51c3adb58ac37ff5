"""The language images of the settings panel's language button, assets/Sprites/I18n/<CODE>.png:
small flags drawn from shapes, written as PNG with the standard library only."""
import math
import os
import struct
import zlib

from common import ROOT

W, H = 240, 160
RADIUS = 22


def png(path, pixels):
    rows = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def stripes(colors, vertical, weights=None):
    weights = weights or [1] * len(colors)
    total = sum(weights)

    def paint(x, y):
        pos = (x / W if vertical else y / H) * total
        acc = 0
        for c, w in zip(colors, weights):
            acc += w
            if pos < acc:
                return c
        return colors[-1]
    return paint


def star_contains(px, py, cx, cy, r, rot=-math.pi / 2):
    # Inside a five-pointed star: test against the star polygon with the even-odd rule.
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.382
        a = rot + k * math.pi / 5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def japan(x, y):
    return rgb("#bc002d") if (x - W / 2) ** 2 + (y - H / 2) ** 2 < (H * 0.3) ** 2 else (255, 255, 255)


def china(x, y):
    if star_contains(x, y, W * 0.17, H * 0.25, H * 0.15):
        return rgb("#ffde00")
    for sx, sy in ((0.33, 0.10), (0.40, 0.20), (0.40, 0.35), (0.33, 0.45)):
        if star_contains(x, y, W * sx, H * sy, H * 0.05):
            return rgb("#ffde00")
    return rgb("#de2910")


def union(x, y):
    blue, red, white = rgb("#012169"), rgb("#c8102e"), (255, 255, 255)
    u, v = x / W - 0.5, y / H - 0.5
    if abs(u) < 0.055 or abs(v) < 0.085:
        return red
    if abs(u) < 0.09 or abs(v) < 0.14:
        return white
    du = abs(u * H / W - v) * W / H
    dv = abs(u * H / W + v) * W / H
    if min(du, dv) < 0.035:
        return red
    if min(du, dv) < 0.09:
        return white
    return blue


def spain(x, y):
    return stripes([rgb("#aa151b"), rgb("#f1bf00"), rgb("#aa151b")], False, [1, 2, 1])(x, y)


def portugal(x, y):
    base = stripes([rgb("#046a38"), rgb("#da291c")], True, [2, 3])(x, y)
    if (x - W * 0.4) ** 2 + (y - H / 2) ** 2 < (H * 0.22) ** 2:
        return rgb("#ffe900")
    return base


FLAGS = {
    "EN": union,
    "FR": stripes([rgb("#0055a4"), (255, 255, 255), rgb("#ef4135")], True),
    "DE": stripes([(0, 0, 0), rgb("#dd0000"), rgb("#ffce00")], False),
    "ES": spain,
    "IT": stripes([rgb("#009246"), (255, 255, 255), rgb("#ce2b37")], True),
    "PT": portugal,
    "RU": stripes([(255, 255, 255), rgb("#0039a6"), rgb("#d52b1e")], False),
    "JA": japan,
    "ZH": china,
}


def rounded_alpha(x, y):
    # Rounded corners with a one-pixel soft edge.
    cx = min(max(x + 0.5, RADIUS), W - RADIUS)
    cy = min(max(y + 0.5, RADIUS), H - RADIUS)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return int(255 * min(1.0, max(0.0, RADIUS - d + 0.5)))


def write_all():
    for code, paint in FLAGS.items():
        pixels = [[(*paint(x, y), rounded_alpha(x, y)) for x in range(W)] for y in range(H)]
        png(os.path.join(ROOT, "Sprites", "I18n", code + ".png"), pixels)


if __name__ == "__main__":
    write_all()
