#!/usr/bin/env python3
"""Draws doc/records.png from varnosk's own records (--csv).

Left: the altitude of Saturn and Mars through the night of 15 to 16 October 2025 from
Greenwich, every ten minutes. Right: the declinations of the five planets over 2025, every
three days at 0h universal time. Both tables come from one run of varnosk --csv each.

    records_plot.py --program PROGRAM [--output doc/records.png]
"""

import argparse
import csv
import io
import subprocess

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PLANETS = {1: "mercury", 2: "venus", 3: "mars", 4: "jupiter", 5: "saturn"}
# Greenwich: zone 0, so the longitude counts east by its own sign.
LONGITUDE, LATITUDE = "-0.1", "51.5"


def records(program, passes):
    """One run of varnosk --csv over the passes' answers; the rows as dictionaries."""
    text = "\n1\n".join(passes) + "\n2\n"
    done = subprocess.run([program, "--csv"], input=text.encode(), capture_output=True,
                          check=True)
    return list(csv.DictReader(io.StringIO(done.stdout.decode(), newline="")))


def night(program):
    """Saturn and Mars from 18:00 on 15 October to 06:00 on 16 October 2025, every 10 minutes."""
    passes, times = [], []
    for step in range(0, 12 * 6 + 1):
        minutes = 18 * 60 + 10 * step
        # Midnight is 24:00 of the 15th: the hour 0 would be read as 24:00 of the day typed.
        day, hours = (15, minutes // 60) if minutes <= 24 * 60 else (16, minutes // 60 - 24)
        for planet in (5, 3):
            passes.append(f"{hours} {minutes % 60}\n0\n2025\n10\n{day}\n{LONGITUDE}\n1\n"
                          f"{planet}\n{LATITUDE}")
        times.append(minutes / 60)
    rows = records(program, passes)
    return times, {name: [float(r["altitude_degrees"]) for r in rows if r["planet"] == name]
                   for name in ("saturn", "mars")}


def year(program):
    """Every planet's declination over 2025: days of January past 31 run on into the year."""
    days = list(range(1, 366, 3))
    passes = [f"0 0\n0\n2025\n1\n{day}\n{LONGITUDE}\n1\n{planet}\n{LATITUDE}"
              for day in days for planet in PLANETS]
    rows = records(program, passes)
    return days, {name: [float(r["dec_decimal_degrees"]) for r in rows if r["planet"] == name]
                  for name in PLANETS.values()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--output", default="doc/records.png")
    args = parser.parse_args()

    figure, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2))
    times, altitudes = night(args.program)
    for name, values in altitudes.items():
        left.plot(times, values, label=name)
    left.axhline(0, color="grey", linewidth=0.8)
    left.set_xticks(range(18, 31, 2), [f"{h % 24:02d}:00" for h in range(18, 31, 2)])
    left.set_xlabel("universal time, 15 to 16 October 2025")
    left.set_ylabel("altitude (degrees)")
    left.set_title("From Greenwich (51.5 N), every 10 minutes")
    left.legend()
    days, declinations = year(args.program)
    for name, values in declinations.items():
        right.plot(days, values, label=name)
    right.set_xlabel("day of 2025 (0h universal time)")
    right.set_ylabel("declination (degrees)")
    right.set_title("The planets' declinations over a year")
    right.legend(fontsize="small", ncol=2)
    figure.suptitle("varnosk --csv", fontsize="medium")
    figure.tight_layout()
    figure.savefig(args.output, dpi=90, metadata={"Software": None})
    print(f"wrote {args.output}: {len(times) * 2} passes through the night, "
          f"{len(days) * len(PLANETS)} over the year")


if __name__ == "__main__":
    main()
