#!/usr/bin/python3
"""Draws the page's icons (icon-192.png, icon-512.png beside this file): a night sky over a
dark horizon, a few stars, a planet in the program's red on the dashed arc of its altitude,
and a prompt's cursor in the program's green. Run it again after changing the drawing; the
PNGs are kept in the repository.

    draw_icons.py
"""

import math
import os
import random

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def draw(size):
    scale = 4  # drawn large, then reduced: smooth edges
    side = size * scale
    image = Image.new("RGB", (side, side), "#000000")
    pen = ImageDraw.Draw(image)
    # The sky, darkening upwards.
    for row in range(side):
        shade = int(12 + 30 * row / side)
        pen.line([(0, row), (side, row)], fill=(shade // 3, shade // 2, shade + 18))
    rng = random.Random(7)
    for _ in range(40):
        x, y = rng.uniform(0.05, 0.95) * side, rng.uniform(0.05, 0.62) * side
        radius = rng.choice([1, 1, 1.5, 2.5]) * side / 256
        pen.ellipse([x - radius, y - radius, x + radius, y + radius], fill="#e5e5e5")
    # The altitude's arc from the horizon to the planet, dashed.
    centre_x, horizon = side * 0.5, side * 0.74
    arc_radius = side * 0.36
    for degrees in range(182, 300, 9):
        start, end = math.radians(degrees), math.radians(degrees + 5)
        pen.line([(centre_x + arc_radius * math.cos(start), horizon + arc_radius * math.sin(start)),
                  (centre_x + arc_radius * math.cos(end), horizon + arc_radius * math.sin(end))],
                 fill="#00cd00", width=int(side * 0.014))
    planet = math.radians(300)
    px, py = centre_x + arc_radius * math.cos(planet), horizon + arc_radius * math.sin(planet)
    radius = side * 0.07
    pen.ellipse([px - radius, py - radius, px + radius, py + radius], fill="#ff3b3b")
    # The ground, and a prompt's cursor on it.
    pen.rectangle([0, horizon, side, side], fill="#050805")
    pen.line([(0, horizon), (side, horizon)], fill="#00cd00", width=int(side * 0.02))
    cursor = side * 0.1
    pen.rectangle([side * 0.14, side * 0.82, side * 0.14 + cursor * 0.6, side * 0.82 + cursor],
                  fill="#00cd00")
    return image.resize((size, size), Image.LANCZOS)


def main():
    for size in (192, 512):
        draw(size).save(os.path.join(HERE, f"icon-{size}.png"), optimize=True)


if __name__ == "__main__":
    main()
