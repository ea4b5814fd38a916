#!/usr/bin/env python3
"""Draws the application's own placeholder pictures into app/assets/images,
the sprite sheet into app/assets/sprites and the desktop icons into
app/desktop/icons: plain shapes, no fonts, so the output is the same on every
machine. Run it again only to change the art."""
import math
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent / "app" / "assets"


def write_png(path, width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def render(width, height, coverage_and_colour, samples=3):
    """coverage_and_colour(x, y) -> (r, g, b, a) in 0..1 at a point; each pixel
    averages samples x samples points."""
    out = bytearray(width * height * 4)
    step = 1.0 / samples
    for y in range(height):
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = coverage_and_colour(x + (sx + 0.5) * step, y + (sy + 0.5) * step)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            i = (y * width + x) * 4
            if alpha > 0:
                out[i:i + 4] = bytes(round(min(1.0, c / acc[3]) * 255) for c in acc[:3]) + bytes([round(alpha * 255)])
    return out


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def jelly(x, y, side, phase, scale=1.0):
    """A small jellyfish: a bell and four waving tentacles, centred in a
    square of `side`; coverage only (the sprite is tinted)."""
    cx, cy = side / 2, side * 0.42
    pulse = 1.0 + 0.08 * math.sin(phase)
    rx, ry = side * 0.30 * pulse * scale, side * 0.24 / pulse * scale
    dx, dy = (x - cx) / rx, (y - cy) / ry
    if y <= cy and dx * dx + dy * dy <= 1.0:
        return 1.0
    if cy < y <= cy + side * 0.04 and abs(x - cx) <= rx:
        return 1.0
    for k in range(4):
        base = cx + (k - 1.5) * rx * 0.45
        top = cy + side * 0.04
        length = side * 0.36 * scale
        if top <= y <= top + length:
            t = (y - top) / length
            wave = math.sin(phase + t * 5.0 + k) * side * 0.05 * t
            if abs(x - (base + wave)) <= side * 0.035 * (1.0 - 0.5 * t):
                return 1.0
    return 0.0


def sprite_sheet():
    side, count = 44, 27
    sheet = bytearray(side * count * side * 4)
    for i in range(count):
        phase = 2 * math.pi * i / count
        frame = render(side, side, lambda x, y: (0.0, 0.0, 0.0, jelly(x, y, side, phase)))
        for row in range(side):
            start = (row * side * count + i * side) * 4
            sheet[start:start + side * 4] = frame[row * side * 4:(row + 1) * side * 4]
    write_png(ROOT / "sprites" / "jelly.png", side * count, side, sheet)


def badge(size, hue, pattern):
    """A rounded square in one hue with a light geometric mark."""
    bg = hsv(hue, 0.55, 0.85)
    mark = hsv(hue, 0.15, 1.0)
    radius = size * 0.22

    def paint(x, y):
        # Rounded-square coverage.
        qx = max(abs(x - size / 2) - (size / 2 - radius), 0)
        qy = max(abs(y - size / 2) - (size / 2 - radius), 0)
        if qx * qx + qy * qy > radius * radius:
            return (0, 0, 0, 0)
        u, v = (x - size / 2) / size, (y - size / 2) / size
        inside = False
        if pattern == 0:
            inside = u * u + v * v < 0.07
        elif pattern == 1:
            inside = abs(u) + abs(v) < 0.26
        elif pattern == 2:
            inside = 0.04 < u * u + v * v < 0.09
        elif pattern == 3:
            inside = abs(u) < 0.2 and abs(v) < 0.2 and not (abs(u) < 0.1 and abs(v) < 0.1)
        elif pattern == 4:
            inside = v > -0.2 and v < 0.2 and abs(u) < 0.25 - abs(v) * 0.5
        else:
            inside = abs(u - v) < 0.06 or abs(u + v) < 0.06
        return (*(mark if inside else bg), 1.0)

    return render(size, size, paint, samples=2)


def brand_paint(size, radius=0.0):
    """The brand picture at `size` px; with `radius`, its corners rounded."""

    def paint(x, y):
        if radius:
            qx = max(abs(x - size / 2) - (size / 2 - radius), 0)
            qy = max(abs(y - size / 2) - (size / 2 - radius), 0)
            if qx * qx + qy * qy > radius * radius:
                return (0, 0, 0, 0)
        c = hsv(0.58 - y / size * 0.1, 0.5, 0.95)
        cover = jelly(x / size * 44, y / size * 44, 44, 0.6)
        return (*((1.0, 1.0, 1.0) if cover else c), 1.0)

    return paint


def brand():
    size = 256
    write_png(ROOT / "images" / "brand.png", size, size, render(size, size, brand_paint(size), samples=1))


def desktop_icons():
    """The brand at the icon theme's sizes, for the desktop's menus and panels."""
    folder = ROOT.parent / "desktop" / "icons" / "hicolor"
    for size in (16, 22, 24, 32, 48, 64, 128, 256, 512):
        pixels = render(size, size, brand_paint(size, radius=size * 0.2), samples=4 if size < 128 else 2)
        write_png(folder / f"{size}x{size}" / "apps" / "org.lumivore.Lumivore.png", size, size, pixels)


def logos():
    names = ["claude", "codex", "cursor", "kimi", "opencode", "omp", "pi", "popagent", "grok", "dsh",
             "codebuddy", "workbuddy"]
    for i, name in enumerate(names):
        write_png(ROOT / "images" / "logos" / f"{name}.png", 128, 128, badge(128, i / len(names), i % 6))


def illustrations():
    size = 320
    for kind in range(8):
        hue = kind / 8

        def paint(x, y, hue=hue, kind=kind):
            u, v = x / size - 0.5, y / size - 0.5
            r = math.hypot(u, v)
            if r > 0.45:
                return (0, 0, 0, 0)
            ring = abs(r - 0.3) < 0.02 or (kind % 2 == 0 and abs(r - 0.18) < 0.015)
            wedge = math.atan2(v, u) % (2 * math.pi) < (kind + 1) * math.pi / 4 and r < 0.3
            c = hsv(hue, 0.45 if wedge else 0.2, 0.9)
            return (*(hsv(hue, 0.7, 0.6) if ring else c), 0.95 if r < 0.44 else 0.5)

        write_png(ROOT / "images" / "illustrations" / f"kind-{kind}.png", size, size, render(size, size, paint, samples=1))


if __name__ == "__main__":
    parts = sys.argv[1:] or ["sprite", "brand", "logos", "illustrations", "icons"]
    for part in parts:
        {"sprite": sprite_sheet, "brand": brand, "logos": logos, "illustrations": illustrations,
         "icons": desktop_icons}[part]()
