#!/usr/bin/env python3
"""Draws CPU per screen size as a PNG bar chart from measured figures.

Usage: scripts/chart-cpu.py FIGURES.tsv OUT.png

FIGURES.tsv has a header line, then one line per screen size:
    size  series  median  min  max
with the series named as they are to appear ("before", "now", "floor"); the bars are the medians
and the whiskers min to max, in % of one core. ImageMagick's convert draws it (scripts/install-deps.sh
installs it)."""
import subprocess
import sys

COLOURS = ["#c0504d", "#4f81bd", "#9bbb59", "#8064a2"]


def read(path):
    sizes, series, values = [], [], {}
    with open(path) as f:
        next(f)
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            size, name, median, low, high = line.split("\t")
            if size not in sizes:
                sizes.append(size)
            if name not in series:
                series.append(name)
            values[(size, name)] = (float(median), float(low), float(high))
    return sizes, series, values


def draw_commands(sizes, series, values):
    """ImageMagick -draw primitives for the chart, and the canvas size."""
    width, height = 760, 420
    left, right, top, bottom = 70, 20, 50, 70
    top_value = max(v[2] for v in values.values()) * 1.12
    plot_w, plot_h = width - left - right, height - top - bottom
    y = lambda v: top + plot_h - v / top_value * plot_h
    cmds = []

    def text(x, yy, words, size, anchor="start"):
        # An estimate of the text's width for centring and right alignment (DejaVu Sans, about 0.55 em).
        shift = {"start": 0, "middle": 0.5, "end": 1}[anchor] * len(words) * size * 0.55
        cmds.append(("fill black", size, f"text {x - shift:.1f},{yy:.1f} '{words}'"))

    text(width / 2, 28, "CPU in the scene, % of one core (median, min-max)", 16, "middle")
    step = 10 ** (len(str(int(top_value))) - 1)
    while top_value / step < 4:
        step /= 2
    tick = 0.0
    while tick <= top_value:
        cmds.append(("stroke #dddddd", 0, f"line {left},{y(tick):.1f} {width - right},{y(tick):.1f}"))
        text(left - 8, y(tick) + 5, f"{tick:g}", 13, "end")
        tick += step
    group = plot_w / len(sizes)
    bar = group * 0.8 / len(series)
    for i, size in enumerate(sizes):
        for j, name in enumerate(series):
            if (size, name) not in values:
                continue
            median, low, high = values[(size, name)]
            x = left + i * group + group * 0.1 + j * bar
            colour = COLOURS[j % len(COLOURS)]
            cmds.append((f"fill {colour}", 0, f"rectangle {x:.1f},{y(median):.1f} {x + bar * 0.9:.1f},{y(0):.1f}"))
            mid = x + bar * 0.45
            cmds.append(("stroke black", 0, f"line {mid:.1f},{y(low):.1f} {mid:.1f},{y(high):.1f}"))
            text(mid, y(high) - 6, f"{median:g}", 12, "middle")
        text(left + (i + 0.5) * group, height - bottom + 22, size, 14, "middle")
    x = left
    for j, name in enumerate(series):
        cmds.append((f"fill {COLOURS[j % len(COLOURS)]}", 0, f"rectangle {x},{height - 28} {x + 14},{height - 14}"))
        text(x + 20, height - 15, name, 14)
        x += 50 + len(name) * 14 * 0.55
    return width, height, cmds


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sizes, series, values = read(sys.argv[1])
    width, height, cmds = draw_commands(sizes, series, values)
    args = ["convert", "-size", f"{width}x{height}", "xc:white", "-font", "DejaVu-Sans"]
    for style, size, primitive in cmds:
        kind, colour = style.split(" ")
        if kind == "fill":
            args += ["-stroke", "none", "-fill", colour]
        else:
            args += ["-fill", "none", "-stroke", colour]
        if size:
            args += ["-pointsize", str(size)]
        args += ["-draw", primitive]
    subprocess.run(args + ["-strip", sys.argv[2]], check=True)


if __name__ == "__main__":
    main()
