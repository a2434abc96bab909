#!/usr/bin/python3
"""How far varnosk's planets are from the sky: one scripted run of many passes, each printed value
compared with PyEphem (VSOP87) for the same instant and place.

    accuracy.py --program build/release/varnosk            full run: writes doc/accuracy.md,
                                                           doc/accuracy.png and the README block
    accuracy.py --program build/release/varnosk --sample   a few dates per planet, checks only

Both modes fail (exit status 1) when a pass is missing or cannot be parsed, when a printed time
does not belong to the answers typed, when the program reports anything but an azimuth without
a value, or when a planet's error passes its bound below.

Both also compare the night's events of varnosk --tonight with PyEphem's
(scripts/accuracy_events.py): the full run on a grid of places and nights, writing their section
of doc/accuracy.md and doc/accuracy_events.png; the sample on a few nights, against its bounds.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import textwrap

import accuracy_events

try:
    import ephem
except ImportError:
    sys.exit("accuracy.py: the Python module 'ephem' is missing "
             "(Debian package python3-ephem; scripts/accuracy.sh installs it)")

PLANET_NAMES = {1: "mercury", 2: "venus", 3: "mars", 4: "jupiter", 5: "saturn"}
PLANET_BODIES = {1: ephem.Mercury, 2: ephem.Venus, 3: ephem.Mars, 4: ephem.Jupiter,
                 5: ephem.Saturn}

# The observing site: 40 degrees north, 75 degrees west, at sea level.
SITE_LATITUDE_DEGREES = 40.0
SITE_LONGITUDE_DEGREES = -75.0

FIRST_YEAR = 1900
LAST_YEAR = 2100
FULL_STEP_DAYS = 5
SAMPLE_DATES_PER_PLANET = 9
SPAN_YEARS = 50

# The frame of PyEphem's positions that fits the model (doc/accuracy.md shows both measured; the
# full run fails if the other frame ever fits better).
FRAME = "J2000"

# The largest errors that the full run 1900-2100 may show, a little above what it measured
# (doc/accuracy.md gives the measured figures). The sample test holds the program to them, so a
# broken parse, a wrong frame or a sign slip in the site shows as a failure; the full run fails
# too when the measured figures outgrow them, so they cannot go stale unnoticed.
ANGLE_BOUND_DEGREES = {1: 2.5, 2: 0.3, 3: 4.2, 4: 0.6, 5: 1.6}
ALTITUDE_BOUND_DEGREES = {1: 3.6, 2: 1.7, 3: 4.3, 4: 1.8, 5: 2.8}
HORIZON_ANGLE_BOUND_DEGREES = {1: 3.9, 2: 1.8, 3: 5.6, 4: 1.9, 5: 3.0}

# The values of a planet pass that are measured, by their names here and in the program's JSON
# records (varnosk --json), which hold them with the digits that the transcript prints.
FIELDS = {
    "julian_day": "julian_day",
    "days_since_epoch": "days_since_epoch",
    "gst_hours": "gst_hours",
    "lst_hours": "lst_hours",
    "ra_hours": "ra_decimal_hours",
    "dec_degrees": "dec_decimal_degrees",
    "altitude_degrees": "altitude_degrees",
    "azimuth_degrees": "azimuth_degrees",
}
AZIMUTH_DOMAIN_ERROR = "sqrt: DOMAIN error"

# ephem.Date counts days from 1899 December 31, 12h, which is Julian day 2415020.
EPHEM_DATE_JULIAN_DAY = 2415020.0
FRAMES = ("J2000", "of date")


def instants(sample):
    """The dates at 0h UT: every FULL_STEP_DAYS days, or a few spread over the whole span."""
    first = ephem.Date(f"{FIRST_YEAR}/1/1")
    last = ephem.Date(f"{LAST_YEAR}/1/1")
    if sample:
        count = SAMPLE_DATES_PER_PLANET
        # Whole days, offset per planet so that the planets are not all seen on the same days.
        return {planet: [ephem.Date(first + round((last - first) * (k + 0.37 * planet / 5) / count))
                         for k in range(count)]
                for planet in PLANET_NAMES}
    dates = []
    day = first
    while day <= last:
        dates.append(ephem.Date(day))
        day += FULL_STEP_DAYS
    return {planet: dates for planet in PLANET_NAMES}


def pass_answers(planet, date):
    """All the answers of one planet pass.

    The clock time is 0 h 0.001 min (0.06 s) and not 0 0: a universal time of exactly 0 is taken
    as 24 h of the date typed, which would put the sidereal time a day after the planet's instant.
    """
    year, month, day = date.triple()
    return (f"0 0.001\n0\n{year}\n{month}\n{int(day)}\n{SITE_LONGITUDE_DEGREES:g}\n1\n{planet}\n"
            f"{SITE_LATITUDE_DEGREES:g}\n")


def run_program(program, passes):
    answers = "1\n".join(pass_answers(planet, date) for planet, date in passes) + "2\n"
    result = subprocess.run([program, "--json"], input=answers.encode(), capture_output=True,
                            check=False)
    errors = result.stderr.decode(errors="replace").splitlines()
    # The only report a planet pass may give: the azimuth of an object on the meridian, whose
    # cosine rounds beyond 1 and prints as not-a-number.
    unexpected = [line for line in errors if line.strip() != AZIMUTH_DOMAIN_ERROR]
    if result.returncode != 0 or unexpected:
        sys.exit(f"accuracy.py: {program} exited with status {result.returncode}; standard error:\n"
                 + "\n".join(unexpected[:20]))
    return result.stdout.decode(), len(errors)


def parse_passes(records, expected_passes, domain_errors):
    """The printed values of every pass, in order, as dictionaries keyed like FIELDS, from the
    program's JSON records.

    Only the azimuth may be not-a-number, once for each domain error reported.
    """
    passes = []
    for number, line in enumerate(records.splitlines(), start=1):
        record = json.loads(line)
        if "fault" in record:
            sys.exit(f"accuracy.py: pass {number} ended by a fault: {record['fault']}")
        missing = [key for key, field in FIELDS.items() if field not in record]
        if missing:
            sys.exit(f"accuracy.py: pass {number} recorded no {', '.join(missing)}")
        current = {}
        for key, field in FIELDS.items():
            # A number that is none is the string of its text ("+NAN"), which float reads.
            value = float(record[field])
            if math.isinf(value) or (math.isnan(value) and key != "azimuth_degrees"):
                sys.exit(f"accuracy.py: pass {number}: {key} is {record[field]}")
            current[key] = value
        passes.append(current)
    if len(passes) != expected_passes:
        sys.exit(f"accuracy.py: {len(passes)} passes recorded, {expected_passes} typed")
    missing_azimuths = sum(1 for values in passes if math.isnan(values["azimuth_degrees"]))
    if missing_azimuths != domain_errors:
        sys.exit(f"accuracy.py: {missing_azimuths} azimuths are not numbers, "
                 f"{domain_errors} domain errors reported")
    return passes


def sky_angle_degrees(ra1_radians, dec1_radians, ra2_radians, dec2_radians):
    """The angle between two directions on the sphere, from their vectors (accurate at all sizes)."""
    a = (math.cos(dec1_radians) * math.cos(ra1_radians), math.cos(dec1_radians) * math.sin(ra1_radians),
         math.sin(dec1_radians))
    b = (math.cos(dec2_radians) * math.cos(ra2_radians), math.cos(dec2_radians) * math.sin(ra2_radians),
         math.sin(dec2_radians))
    cross = (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
    dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
    return math.degrees(math.atan2(math.sqrt(sum(c * c for c in cross)), dot))


def calendar_date(date):
    year, month, day = date.triple()
    return f"{year}-{month:02d}-{int(day):02d}"


def year_of(date):
    return 2000.0 + (float(date) + EPHEM_DATE_JULIAN_DAY - 2451545.0) / 365.25


def check_times(number, date, values):
    """The printed day count and sidereal times must belong to the date and site typed, or the
    answers and the passes are out of step."""
    julian_day = float(date) + EPHEM_DATE_JULIAN_DAY
    # The local sidereal time is the Greenwich one moved by the longitude, east positive.
    lst_offset_hours = (values["lst_hours"] - values["gst_hours"] - SITE_LONGITUDE_DEGREES / 15.0
                        + 12.0) % 24.0 - 12.0
    if (values["julian_day"] != julian_day
            or values["days_since_epoch"] != round(julian_day - 2447891.5)
            or abs(lst_offset_hours) > 1e-5):
        sys.exit(f"accuracy.py: pass {number} ({date}) printed Julian day {values['julian_day']},"
                 f" day count {values['days_since_epoch']}, sidereal times {values['gst_hours']} and"
                 f" {values['lst_hours']}: not those of the date and site typed")


def compare(passes, printed):
    """One record per pass: varnosk's values against PyEphem's."""
    site = ephem.Observer()
    site.lat = str(SITE_LATITUDE_DEGREES)
    site.lon = str(SITE_LONGITUDE_DEGREES)
    site.elevation = 0
    site.pressure = 0  # no refraction: the geometric altitude
    bodies = {planet: make() for planet, make in PLANET_BODIES.items()}
    records = []
    for number, ((planet, date), values) in enumerate(zip(passes, printed), start=1):
        check_times(number, date, values)
        body = bodies[planet]
        ra_radians = math.radians(values["ra_hours"] * 15.0)
        dec_radians = math.radians(values["dec_degrees"])
        angles = {}
        # Astrometric geocentric positions, referred to the mean equator and equinox of the epoch.
        for frame, epoch in (("J2000", ephem.J2000), ("of date", date)):
            body.compute(date, epoch=epoch)
            angles[frame] = sky_angle_degrees(ra_radians, dec_radians, body.a_ra, body.a_dec)
        site.date = date
        body.compute(site)
        reference_altitude = math.degrees(body.alt)
        reference_azimuth = math.degrees(body.az)
        azimuth_error = (values["azimuth_degrees"] - reference_azimuth + 180.0) % 360.0 - 180.0
        # The angle between the two horizon positions, azimuth as longitude, altitude as latitude.
        horizon_angle = sky_angle_degrees(math.radians(values["azimuth_degrees"]),
                                          math.radians(values["altitude_degrees"]),
                                          body.az, body.alt)
        records.append({
            "planet": planet, "year": year_of(date), "date": calendar_date(date), "angles": angles,
            "altitude_error": values["altitude_degrees"] - reference_altitude,
            "azimuth_error": azimuth_error, "horizon_angle": horizon_angle,
            "reference_altitude": reference_altitude,
        })
    return records


def percentile(values, fraction):
    """Linear interpolation between the closest ranks."""
    ordered = sorted(values)
    position = fraction * (len(ordered) - 1)
    low = math.floor(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def summary(values):
    """Median, 95th percentile and largest size; an azimuth that is not a number is left out."""
    magnitudes = [abs(v) for v in values if not math.isnan(v)]
    return {"median": percentile(magnitudes, 0.5), "p95": percentile(magnitudes, 0.95),
            "max": max(magnitudes), "count": len(magnitudes)}


def check_bounds(records, frame):
    """Fails when any planet's error passes its bound; returns the measured largest errors."""
    failures = []
    largest = {}
    for planet, name in PLANET_NAMES.items():
        mine = [r for r in records if r["planet"] == planet]
        if not mine:
            failures.append(f"{name}: no pass compared")
            continue
        largest[planet] = {
            "angle": max(r["angles"][frame] for r in mine),
            "altitude": max(abs(r["altitude_error"]) for r in mine),
            "horizon": summary([r["horizon_angle"] for r in mine])["max"],
        }
        for quantity, bounds in (("angle", ANGLE_BOUND_DEGREES),
                                 ("altitude", ALTITUDE_BOUND_DEGREES),
                                 ("horizon", HORIZON_ANGLE_BOUND_DEGREES)):
            if largest[planet][quantity] > bounds[planet]:
                failures.append(f"{name}: largest {quantity} error {largest[planet][quantity]:.3f}"
                                f" degrees, bound {bounds[planet]}")
    if failures:
        sys.exit("accuracy.py: " + "; ".join(failures))
    return largest


def best_frame(records):
    """The frame of the smaller median angle over all planets and years."""
    medians = {frame: percentile([r["angles"][frame] for r in records], 0.5) for frame in FRAMES}
    return min(FRAMES, key=lambda frame: medians[frame])


def spans():
    starts = range(FIRST_YEAR, LAST_YEAR, SPAN_YEARS)
    return [(start, start + SPAN_YEARS) for start in starts]


def in_span(record, span):
    start, end = span
    # The last span keeps its closing date (1 January of the last year).
    return start <= record["year"] < end or (end == LAST_YEAR and record["year"] >= end)


def table(records, value_of, heading):
    rows = ["| planet | years | median | 95th percentile | largest |", "|---|---|---:|---:|---:|"]
    for planet, name in PLANET_NAMES.items():
        mine = [r for r in records if r["planet"] == planet]
        for span in spans() + [None]:
            chosen = mine if span is None else [r for r in mine if in_span(r, span)]
            figures = summary([value_of(r) for r in chosen])
            years = f"**{FIRST_YEAR}–{LAST_YEAR}**" if span is None else f"{span[0]}–{span[1]}"
            rows.append(f"| {name} | {years} | {figures['median']:.3f} | {figures['p95']:.3f} |"
                        f" {figures['max']:.3f} |")
    return f"{heading}\n\n" + "\n".join(rows) + "\n"


def share_within(values, limit):
    numbers = [v for v in values if not math.isnan(v)]
    return 100.0 * sum(1 for v in numbers if abs(v) <= limit) / len(numbers)


def reflow(text, width=96):
    """Wraps the prose paragraphs and bullets of generated Markdown anew, after the figures are in;
    headings, tables, code and pictures stay as they are."""
    blocks = []
    in_code = False
    for block in text.split("\n\n"):
        first = block.lstrip("\n")
        if first.startswith("```") or in_code:
            in_code = (block.count("```") % 2 == 1) != in_code
            blocks.append(block)
        elif first.startswith(("#", "|", "![", "<!--")):
            blocks.append(block)
        elif first.startswith("- "):
            items = ("\n" + block).split("\n- ")[1:]
            blocks.append("\n".join(textwrap.fill(" ".join(item.split()), width, initial_indent="- ",
                                                   subsequent_indent="  ") for item in items))
        else:
            blocks.append(textwrap.fill(" ".join(block.split()), width))
    return "\n\n".join(blocks)


def joined(names):
    names = list(names)
    if len(names) <= 1:
        return "".join(names) or "none"
    return ", ".join(names[:-1]) + " and " + names[-1]


def write_report(records, frame, path, step_days, pass_count, domain_errors, events_text=""):
    by_planet = {planet: [r for r in records if r["planet"] == planet] for planet in PLANET_NAMES}
    frame_rows = ["| planet | median, J2000 | median, of date | largest, J2000 | largest, of date |"
                  " median horizon angle |", "|---|---:|---:|---:|---:|---:|"]
    for planet, name in PLANET_NAMES.items():
        j2000 = summary([r["angles"]["J2000"] for r in by_planet[planet]])
        of_date = summary([r["angles"]["of date"] for r in by_planet[planet]])
        horizon = summary([r["horizon_angle"] for r in by_planet[planet]])
        frame_rows.append(f"| {name} | {j2000['median']:.3f} | {of_date['median']:.3f} |"
                          f" {j2000['max']:.3f} | {of_date['max']:.3f} | {horizon['median']:.3f} |")
    drift_rows = ["| years | median, J2000 | median, of date |", "|---|---:|---:|"]
    for span in spans():
        chosen = [r for r in records if in_span(r, span)]
        drift_rows.append(f"| {span[0]}–{span[1]} |"
                          f" {percentile([r['angles']['J2000'] for r in chosen], 0.5):.3f} |"
                          f" {percentile([r['angles']['of date'] for r in chosen], 0.5):.3f} |")
    # Where the frame wins: by planet and span, and the decade in which the equinox of date is nearest.
    wins = [percentile([r["angles"][frame] for r in by_planet[p] if in_span(r, span)], 0.5)
            < percentile([r["angles"][f] for r in by_planet[p] if in_span(r, span)], 0.5)
            for p in PLANET_NAMES for span in spans() for f in FRAMES if f != frame]
    decade_medians = {decade: percentile([r["angles"]["of date"] for r in records
                                          if decade <= r["year"] < decade + 10], 0.5)
                      for decade in range(FIRST_YEAR, LAST_YEAR, 10)}
    nearest_decade = min(decade_medians, key=decade_medians.get)
    where = ("for every planet and in every 50-year span" if all(wins)
             else f"in {sum(wins)} of the {len(wins)} pairs of planet and 50-year span")

    within_rows = ["| planet | angle within 1° | angle within 2.5° | angle within 5° |"
                   " horizon angle within 2.5°, planet above the horizon |",
                   "|---|---:|---:|---:|---:|"]
    chart_always, horizon_always = [], []
    for planet, name in PLANET_NAMES.items():
        angles = [r["angles"][frame] for r in by_planet[planet]]
        visible = [r["horizon_angle"] for r in by_planet[planet] if r["reference_altitude"] > 0]
        if share_within(angles, 2.5) == 100.0:
            chart_always.append(name)
        if share_within(visible, 2.5) == 100.0:
            horizon_always.append(name)
        within_rows.append(f"| {name} | {share_within(angles, 1):.1f} % | {share_within(angles, 2.5):.1f} % |"
                           f" {share_within(angles, 5):.1f} % | {share_within(visible, 2.5):.1f} % |")
    worst_angle = max(records, key=lambda r: r["angles"][frame])
    visible_records = [r for r in records if r["reference_altitude"] > 0]
    worst_horizon = max(visible_records, key=lambda r: r["horizon_angle"])
    largest_median = max(summary([r["angles"][frame] for r in by_planet[p]])["median"] for p in PLANET_NAMES)

    bound_rows = ["| planet | angle | altitude | horizon angle |", "|---|---:|---:|---:|"]
    for planet, name in PLANET_NAMES.items():
        bound_rows.append(f"| {name} | {ANGLE_BOUND_DEGREES[planet]:.1f} | {ALTITUDE_BOUND_DEGREES[planet]:.1f} |"
                          f" {HORIZON_ANGLE_BOUND_DEGREES[planet]:.1f} |")

    text = f"""# How far varnosk's planets are from the sky

This report is generated by `scripts/accuracy.sh`; do not edit it by hand. It compares what
varnosk prints with PyEphem {ephem.__version__} (libastro, planets from VSOP87) for {pass_count}
planet passes: the five planets from {FIRST_YEAR} January 1 to {LAST_YEAR} January 1 every
{step_days} days, at 0h universal time, seen from {SITE_LATITUDE_DEGREES:g}° N,
{-SITE_LONGITUDE_DEGREES:g}° W. All figures are in degrees.

![Largest angle between varnosk's position and PyEphem's in each year](accuracy.png)

The picture shows, for each planet and year, the largest angle on the sky ({frame}) of the
passes of that year.

## Regenerating

```sh
./scripts/accuracy.sh
```

It installs `python3-ephem` and `python3-matplotlib` when they are missing, builds the release
program, feeds it all passes in one scripted run and rewrites this file, `doc/accuracy.png` and
the Accuracy block of `README.md`. The test suite runs the same script on
{SAMPLE_DATES_PER_PLANET} dates per planet (`ctest -R accuracy.sample`).

## How it is measured

- **What is typed.** Every pass answers every question: clock time 0 h 0.001 min, zone 0, the
  date, longitude {SITE_LONGITUDE_DEGREES:g} (with zone 0 the sign tells the side, east positive),
  the planet path and the planet, latitude {SITE_LATITUDE_DEGREES:g}. The 0.001 minute (0.06 s) is
  there because a universal time of exactly 0 is taken as 24 h of the date typed, while the
  planet is always computed for 0 h of that date; at 24 h the sidereal time would belong to the
  next midnight, 0.0657 h (about 1°) of hour angle later.
- **Every value is parsed and checked.** Each pass's record (`--json`) must hold every field, the
  Julian day must be that of the date typed, and standard error may hold nothing but the report
  of an azimuth that is not a number (see the end).
- **Position on the sky.** PyEphem's astrometric geocentric `a_ra`, `a_dec` after
  `body.compute(date, epoch=E)`: the position seen from the centre of the Earth, referred to the
  mean equator and equinox of the epoch E, with no aberration and no nutation, which varnosk's
  model does not have either. (`ra`, `dec` would be apparent and topocentric, `g_ra`, `g_dec`
  apparent geocentric of date.) The epoch E is either `ephem.J2000` or the date itself. The
  astrometric position also corrects for light time, at most about 0.01° for these planets, far
  below the errors measured here. The figure is the angle on the sky between the two positions.
- **Altitude and azimuth.** PyEphem's `alt`, `az` from an `Observer` at the site with
  `pressure` set to 0, so no refraction is added: the geometric altitude. The differences are
  varnosk's value minus PyEphem's, the azimuth's taken within ±180°, and the tables give their
  sizes. The azimuth's difference grows without bound near the zenith, where a small step on the
  sky turns the azimuth a lot; the **horizon angle**, the angle between the two horizon positions,
  is the pointing error that an observer meets.

## Which frame fits the model

Median and largest angle over {FIRST_YEAR}–{LAST_YEAR}, with PyEphem's position in each frame:

{chr(10).join(frame_rows)}

Median over all planets by 50-year span:

{chr(10).join(drift_rows)}

The frame is {frame}: its median is the smaller one {where},
and its angle stays nearly flat over the two centuries, while the angle in the equinox of date is smallest in the {nearest_decade}s
and grows toward both ends, by about the general precession (1.4° per century). That fits how the
model is built: the perihelion and node longitudes are fixed numbers and the Earth moves with a
sidereal period, so its positions are referred to one fixed equinox, near its 1990 epoch and ten
years from J2000. The rest of the angle is the model's own: mean elements, a one-term equation of
centre and no perturbations.

The horizon angle, on the other hand, follows the angle in the equinox of date (last column): the
horizon stage turns the fixed-equinox position with the sidereal time of date, so the precession
since the model's equinox adds to the error seen at the site.

## Angle on the sky (frame {frame})

{table(records, lambda r: r["angles"][frame], "Angle between varnosk's right ascension and declination and PyEphem's.")}
## Altitude

{table(records, lambda r: r["altitude_error"], "Size of varnosk's altitude minus PyEphem's geometric altitude.")}
## Azimuth

{table(records, lambda r: r["azimuth_error"], "Size of varnosk's azimuth minus PyEphem's, within ±180°.")}
## Horizon angle

{table(records, lambda r: r["horizon_angle"], "Angle between varnosk's altitude and azimuth and PyEphem's.")}
## What it means at the eyepiece

Share of the instants {FIRST_YEAR}–{LAST_YEAR} at which varnosk's position lies within a given
angle of the planet: the angle on a {frame} star chart, and the horizon angle at the instants with
the planet above the horizon (pointing by altitude and azimuth):

{chr(10).join(within_rows)}

- **Naked eye.** The medians are at most {largest_median:.2f}°, and the largest angle in
  {FIRST_YEAR}–{LAST_YEAR} is {worst_angle["angles"][frame]:.2f}° on the chart
  ({PLANET_NAMES[worst_angle["planet"]]}, {worst_angle["date"]}) and
  {worst_horizon["horizon_angle"]:.2f}° on the sky above the horizon
  ({PLANET_NAMES[worst_horizon["planet"]]}, {worst_horizon["date"]}). A finger at arm's length
  covers about 1° to 2°, a fist about 10°: the printed position puts the planet within a finger or
  a few of where one looks, and a planet is brighter than most stars near it, so that is enough
  to pick it out.
- **Binoculars with a 5° field.** The field's radius is 2.5°. Pointed at varnosk's position on a
  {frame} chart, the planet is in the field at every instant for {joined(chart_always)}; pointed by
  the printed altitude and azimuth, for {joined(horizon_always)}. For the others the columns above
  give how often a first look finds it; when it does not, the largest horizon angle above,
  {worst_horizon["horizon_angle"]:.1f}°, is how far a sweep around the printed position has to reach.
- **Altitude near the horizon.** The altitudes compared are geometric: refraction lifts a planet
  on the horizon by about 0.5°, and varnosk does not add it.
- **Azimuth that is not a number.** {domain_errors} of the {pass_count} passes printed the
  azimuth as not-a-number, with varnosk's report of a square root of a negative number: the
  planet stood so close to the meridian that the cosine of its azimuth rounded beyond 1. Those
  passes are left out of the azimuth and horizon-angle figures.

## Bounds of the sample test

The test `accuracy.sample` runs this comparison on {SAMPLE_DATES_PER_PLANET} dates per planet and
fails when any error passes these bounds (degrees), set a little above the largest values of the
full run; the full run fails too if it ever exceeds them:

{chr(10).join(bound_rows)}

{events_text}"""
    with open(path, "w", encoding="utf-8") as out:
        out.write(reflow(text).rstrip("\n") + "\n")


def plot(records, frame, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    figure, axes = pyplot.subplots(figsize=(8, 4.6), dpi=110)
    colours = {1: "#7f7f7f", 2: "#d4a017", 3: "#c0392b", 4: "#1f77b4", 5: "#2ca02c"}
    # The largest angle of each calendar year: the raw 5-day series swings with every synodic
    # period and would hide the trend that the picture is about.
    for planet, name in PLANET_NAMES.items():
        largest_by_year = {}
        for r in records:
            if r["planet"] == planet:
                year = min(math.floor(r["year"]), LAST_YEAR - 1)  # 1 January of the last year joins the year before
                largest_by_year[year] = max(largest_by_year.get(year, 0.0), r["angles"][frame])
        years = sorted(largest_by_year)
        axes.plot([year + 0.5 for year in years], [largest_by_year[year] for year in years],
                  color=colours[planet], linewidth=1.4, label=name)
    axes.axvline(1990, color="black", linestyle="--", linewidth=1)
    axes.annotate("epoch 1990", xy=(1990, 1), xycoords=("data", "axes fraction"),
                  xytext=(4, -14), textcoords="offset points", fontsize=9)
    axes.set_ylim(0, 1.12 * max(r["angles"][frame] for r in records))
    axes.set_xlim(FIRST_YEAR, LAST_YEAR)
    axes.set_xlabel("year")
    axes.set_ylabel("largest angle in the year, degrees")
    axes.set_title(f"varnosk's planets against PyEphem ({frame}), 0h UT every {FULL_STEP_DAYS} days")
    axes.grid(True, which="major", linewidth=0.4, alpha=0.6)
    axes.legend(loc="upper center", bbox_to_anchor=(0.5, -0.14), ncol=5, fontsize=9, frameon=False)
    figure.tight_layout()
    figure.savefig(path)
    pyplot.close(figure)


README_BEGIN = "<!-- accuracy: generated by scripts/accuracy.sh -->"
README_END = "<!-- accuracy: end -->"


def update_readme(records, frame, path, event_records=()):
    with open(path, encoding="utf-8") as readme:
        text = readme.read()
    start = text.find(README_BEGIN)
    end = text.find(README_END)
    if start < 0 or end < start:
        sys.exit(f"accuracy.py: {path} has no block between '{README_BEGIN}' and '{README_END}'")
    rows = ["| planet | median | 95th percentile | largest | horizon angle, median | largest |",
            "|---|---:|---:|---:|---:|---:|"]
    for planet, name in PLANET_NAMES.items():
        mine = [r for r in records if r["planet"] == planet]
        sky = summary([r["angles"][frame] for r in mine])
        horizon = summary([r["horizon_angle"] for r in mine])
        rows.append(f"| {name} | {sky['median']:.2f}° | {sky['p95']:.2f}° | {sky['max']:.2f}° |"
                    f" {horizon['median']:.2f}° | {horizon['max']:.2f}° |")
    block = (f"{README_BEGIN}\n\n"
             f"How far varnosk's planets are from PyEphem's (VSOP87), {FIRST_YEAR}–{LAST_YEAR} every\n"
             f"{FULL_STEP_DAYS} days at 0h UT: the angle on the sky between the right ascensions and\n"
             f"declinations ({frame}), and the horizon angle between the altitudes and azimuths at\n"
             f"{SITE_LATITUDE_DEGREES:g}° N {-SITE_LONGITUDE_DEGREES:g}° W, which also carries the\n"
             "precession since the model's 1990 epoch.\n\n"
             + "\n".join(rows) + "\n\n"
             "![Largest angle from PyEphem in each year, one line per planet](doc/accuracy.png)\n\n"
             + events_sentence(event_records) +
             "Per 50-year span, the altitude and azimuth, and what it means for the naked eye and\n"
             "binoculars: [doc/accuracy.md](doc/accuracy.md). Regenerate with `./scripts/accuracy.sh`.\n")
    with open(path, "w", encoding="utf-8") as readme:
        readme.write(text[:start] + reflow(block).rstrip("\n") + "\n" + text[end:])


def events_sentence(event_records):
    """The README's line on the night's events: the median and 95th percentile of each kind."""
    if not event_records:
        return ""
    parts = []
    for kind, name in (("sun", "the Sun's risings and settings"), ("twilight", "the twilights"),
                       ("mercury", "mercury"), ("venus", "venus"), ("mars", "mars"),
                       ("jupiter", "jupiter"), ("saturn", "saturn")):
        sizes = [abs(r["minutes"]) for r in event_records if r["kind"] == kind]
        parts.append(f"{name} {percentile(sizes, 0.5):.1f} and {percentile(sizes, 0.95):.1f}")
    return ("The times of `varnosk --tonight` against PyEphem's, 1960–2030 at latitudes"
            " -45° to 65°, median and 95th percentile in minutes: " + ", ".join(parts) + ".\n\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the built varnosk")
    parser.add_argument("--sample", action="store_true",
                        help=f"{SAMPLE_DATES_PER_PLANET} dates per planet, checks only, writes nothing")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the repository whose doc/ and README.md the full run writes")
    arguments = parser.parse_args()

    dates = instants(arguments.sample)
    passes = [(planet, date) for planet in PLANET_NAMES for date in dates[planet]]
    records, domain_errors = run_program(arguments.program, passes)
    printed = parse_passes(records, len(passes), domain_errors)
    records = compare(passes, printed)
    frame = FRAME
    if not arguments.sample and best_frame(records) != frame:
        sys.exit(f"accuracy.py: the frame {best_frame(records)} fits better than {frame}")
    largest = check_bounds(records, frame)

    for planet, name in PLANET_NAMES.items():
        print(f"{name:8} largest angle {largest[planet]['angle']:.3f}  altitude"
              f" {largest[planet]['altitude']:.3f}  horizon angle {largest[planet]['horizon']:.3f}"
              f" degrees (frame {frame})")
    print(f"{len(records)} passes parsed and compared, every error within its bound")
    event_records, unmatched = accuracy_events.measure(arguments.program, arguments.sample)
    largest_events = accuracy_events.check_bounds(event_records)
    for kind, largest_minutes in largest_events.items():
        print(f"{kind:8} largest difference {largest_minutes:.1f} minutes,"
              f" {unmatched.get(kind, 0)} unmatched")
    print(f"{len(event_records)} events of the night compared, every one within its bound")
    if arguments.sample:
        return
    root = os.path.abspath(arguments.root)
    night_count = len(accuracy_events.nights(False))
    write_report(records, frame, os.path.join(root, "doc", "accuracy.md"), FULL_STEP_DAYS, len(records),
                 domain_errors, accuracy_events.section(event_records, unmatched, night_count))
    plot(records, frame, os.path.join(root, "doc", "accuracy.png"))
    accuracy_events.plot(event_records, os.path.join(root, "doc", "accuracy_events.png"))
    update_readme(records, frame, os.path.join(root, "README.md"), event_records)
    print(f"wrote doc/accuracy.md, doc/accuracy.png, doc/accuracy_events.png and the Accuracy"
          f" block of README.md (frame {frame})")


if __name__ == "__main__":
    main()
