#!/usr/bin/env python3
"""Draws the screens' sprites (coin, switch knobs, panel and button plates, sunburst, star, the
hint's hand and the lip pictures of the unlock panel) into assets/UI/ as small RGBA PNGs.

Standard library only, so it runs anywhere Python does. Shapes are signed-distance functions
sampled 4x4 per pixel for smooth edges. Run from the repository root:
    python3 tools/make_ui_sprites.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")
SS = 4  # samples per pixel along each axis


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) floats in 0..1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def over(dst, src):
    """Porter-Duff source-over of straight-alpha colours."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda s, d: (s * sa + d * da * (1 - sa)) / a
    return (mix(sr, dr), mix(sg, dg), mix(sb, db), a)


def render(width, height, layers):
    """layers: list of (coverage(x, y) -> 0..1, colour(x, y) -> rgba). x, y in pixels, y down."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    c = (0.0, 0.0, 0.0, 0.0)
                    for inside, colour in layers:
                        k = inside(x, y)
                        if k > 0:
                            r, g, b, a = colour(x, y)
                            c = over(c, (r, g, b, a * k))
                    # premultiplied accumulation keeps edges from darkening
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            n = SS * SS
            a = acc[3] / n
            row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a) if acc[3] > 0 else (0, 0, 0, 0))
        rows.append(row)
    return rows


def solid(rgba):
    return lambda x, y: rgba


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def circle(cx, cy, r):
    return lambda x, y: 1.0 if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else 0.0


def ring(cx, cy, r0, r1):
    return lambda x, y: 1.0 if r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1 else 0.0


def ellipse(cx, cy, rx, ry):
    return lambda x, y: 1.0 if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1 else 0.0


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        qx = max(x0 + radius - x, 0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0, y - (y1 - radius))
        return 1.0 if qx * qx + qy * qy <= radius * radius and x0 <= x <= x1 and y0 <= y <= y1 else 0.0
    return inside


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = min(1, max(0, (y - y0) / (y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return colour


def coin(size=128):
    c = size / 2
    r = size * 0.47
    gold_top, gold_bottom = hexc("#ffe066"), hexc("#f0a818")
    layers = [
        (circle(c, c + size * 0.03, r), solid(hexc("#b86e00"))),  # the coin's edge, seen below
        (circle(c, c, r), vertical(hexc("#ffd23f"), hexc("#d98a00"), c - r, c + r)),
        (circle(c, c, r * 0.78), vertical(gold_bottom, gold_top, c - r, c + r)),
        (ring(c, c, r * 0.74, r * 0.80), solid(hexc("#c77c00", 0.8))),
        (star_shape(c, c + size * 0.01, r * 0.42, r * 0.18, 5), solid(hexc("#fff3b0"))),
        (ellipse(c - r * 0.38, c - r * 0.45, r * 0.28, r * 0.14), solid((1, 1, 1, 0.55))),
    ]
    return render(size, size, layers)


def star_shape(cx, cy, outer, inner, points):
    verts = []
    for i in range(points * 2):
        ang = -math.pi / 2 + i * math.pi / points
        rad = outer if i % 2 == 0 else inner
        verts.append((cx + rad * math.cos(ang), cy + rad * math.sin(ang)))

    def inside(x, y):
        hit = False
        j = len(verts) - 1
        for i in range(len(verts)):
            xi, yi = verts[i]
            xj, yj = verts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return 1.0 if hit else 0.0
    return inside


def star(size=128):
    c = size / 2
    return render(size, size, [
        (star_shape(c, c + size * 0.03, size * 0.48, size * 0.22, 5), solid(hexc("#c77c00"))),
        (star_shape(c, c, size * 0.46, size * 0.21, 5), vertical(hexc("#fff08a"), hexc("#ffb300"), 0, size)),
    ])


def knob(size, face, mark):
    c = size / 2
    r = size * 0.46
    layers = [
        (circle(c, c + size * 0.04, r), solid((0, 0, 0, 0.25))),
        (circle(c, c, r), solid(hexc("#ffffff"))),
        (circle(c, c, r * 0.82), solid(face)),
    ]
    layers.append((mark(c, r * 0.82), solid(hexc("#ffffff"))))
    return render(size, size, layers)


def check_mark(c, r):
    def inside(x, y):
        # two thick strokes: down-right then up-right
        def seg(ax, ay, bx, by, w):
            dx, dy = bx - ax, by - ay
            t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= w * w
        w = r * 0.13
        a = (c - r * 0.45, c + r * 0.02)
        b = (c - r * 0.1, c + r * 0.38)
        d = (c + r * 0.5, c - r * 0.35)
        return 1.0 if seg(*a, *b, w) or seg(*b, *d, w) else 0.0
    return inside


def cross_mark(c, r):
    def inside(x, y):
        w = r * 0.13
        u, v = x - c, y - c
        k = r * 0.42
        on1 = abs(u - v) <= w * 1.41 and abs(u) <= k and abs(v) <= k
        on2 = abs(u + v) <= w * 1.41 and abs(u) <= k and abs(v) <= k
        return 1.0 if on1 or on2 else 0.0
    return inside


def plate(width, height, radius, edge=0.06):
    """A white rounded plate with a darker lower edge; tinted by the image colour in the scene."""
    return render(width, height, [
        (rounded_rect(0, height * edge, width, height, radius), solid((0.72, 0.72, 0.72, 1))),
        (rounded_rect(0, 0, width, height * (1 - edge), radius), vertical(hexc("#ffffff"), hexc("#f2f2f2"), 0, height)),
    ])


def sunburst(size=256, rays=14):
    c = size / 2

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        if d > c:
            return 0.0
        # turned a quarter ray off the axes, so no ray edge lies along a pixel row or column
        ang = (math.atan2(y - c, x - c) + math.pi / (2 * rays)) % (2 * math.pi / rays)
        on = ang < (math.pi / rays)
        fade = max(0.0, 1 - d / c)
        return fade if on else 0.0
    return render(size, size, [(inside, solid((1, 1, 1, 0.9)))])


def gear(size=128, teeth=8):
    c = size / 2

    def inside(x, y):
        d = math.hypot(x - c, y - c)
        ang = math.atan2(y - c, x - c) % (2 * math.pi / teeth)
        tooth = abs(ang - math.pi / teeth) < math.pi / teeth * 0.45
        outer = size * (0.46 if tooth else 0.36)
        return 1.0 if size * 0.16 <= d <= outer else 0.0
    return render(size, size, [(inside, solid((1, 1, 1, 1)))])


def lip_picture(size, body, dark, eye=True):
    c = size / 2
    w = size * 0.42
    # upper lip: two lobes meeting in a dip (the bow), lower lip: a wide half-moon
    upper = lambda x, y: 1.0 if (ellipse(c - w * 0.45, c - size * 0.02, w * 0.62, size * 0.15)(x, y)
                                 or ellipse(c + w * 0.45, c - size * 0.02, w * 0.62, size * 0.15)(x, y)) and y <= c + size * 0.02 else 0.0
    lower = lambda x, y: 1.0 if ellipse(c, c + size * 0.02, w * 1.02, size * 0.2)(x, y) and y >= c else 0.0
    mouth = lambda x, y: 1.0 if ellipse(c, c + size * 0.015, w * 0.85, size * 0.025)(x, y) else 0.0
    layers = [
        (ellipse(c, c + size * 0.32, w * 0.9, size * 0.05), solid((0, 0, 0, 0.18))),  # shadow
        (upper, vertical(body, dark, c - size * 0.17, c)),
        (lower, vertical(body, dark, c, c + size * 0.22)),
        (mouth, solid(hexc("#5a0f1e"))),
        (ellipse(c - w * 0.45, c - size * 0.08, w * 0.2, size * 0.035), solid((1, 1, 1, 0.5))),
        (ellipse(c + w * 0.25, c + size * 0.11, w * 0.28, size * 0.04), solid((1, 1, 1, 0.45))),
    ]
    if eye:
        for ex in (c - w * 0.35, c + w * 0.35):
            layers.append((circle(ex, c - size * 0.25, size * 0.075), solid(hexc("#ffffff"))))
            layers.append((circle(ex + size * 0.012, c - size * 0.24, size * 0.038), solid(hexc("#1d1d2b"))))
            layers.append((circle(ex + size * 0.025, c - size * 0.255, size * 0.012), solid(hexc("#ffffff"))))
    return render(size, size, layers)


def hand(size=128):
    """A pointing hand, finger up, white on a dark outline: the start screen's drag hint."""
    u = size / 128
    outline, skin = hexc("#2a2140"), hexc("#ffffff")

    def shape(grow):
        g = grow * u
        parts = [
            rounded_rect(38 * u - g, 8 * u - g, 58 * u + g, 80 * u + g, 10 * u + g),  # index finger
            rounded_rect(58 * u - g, 50 * u - g, 76 * u + g, 84 * u + g, 9 * u + g),  # folded ones
            rounded_rect(74 * u - g, 54 * u - g, 92 * u + g, 88 * u + g, 9 * u + g),
            rounded_rect(90 * u - g, 60 * u - g, 106 * u + g, 92 * u + g, 8 * u + g),
            rounded_rect(36 * u - g, 70 * u - g, 104 * u + g, 120 * u + g, 18 * u + g),  # the fist
            ellipse(30 * u, 88 * u, 11 * u + g, 18 * u + g),  # the thumb
        ]
        return lambda x, y: max(p(x, y) for p in parts)

    crease = hexc("#c9c3d9")
    layers = [(shape(5), solid(outline)), (shape(0), solid(skin)),
              (rounded_rect(74 * u, 64 * u, 76 * u, 84 * u, 1 * u), solid(crease)),
              (rounded_rect(90 * u, 68 * u, 92 * u, 88 * u, 1 * u), solid(crease))]
    return render(size, size, layers)


def main():
    os.makedirs(OUT, exist_ok=True)
    out = lambda name, w, h, px: (write_png(os.path.join(OUT, name + ".png"), w, h, px), print("wrote", name))
    out("coin", 128, 128, coin(128))
    out("star", 128, 128, star(128))
    out("switch_on", 96, 96, knob(96, hexc("#35c46a"), check_mark))
    out("switch_off", 96, 96, knob(96, hexc("#a3a7b3"), cross_mark))
    out("panel", 240, 300, plate(240, 300, 36, 0.025))
    out("button", 256, 80, plate(256, 80, 36))
    out("sunburst", 256, 256, sunburst(256))
    out("gear", 128, 128, gear(128))
    out("hand", 128, 128, hand(128))
    lips = [("#ff3b5c", "#c4123a"), ("#ff7ab8", "#d43f86"), ("#b35cff", "#7a2fc4"), ("#ff8a3d", "#d45a12")]
    for level, (body, dark) in enumerate(lips, start=1):
        out("Lip%d" % level, 192, 192, lip_picture(192, hexc(body), hexc(dark)))


if __name__ == "__main__":
    main()
