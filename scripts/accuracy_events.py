"""The night's events of varnosk --tonight against PyEphem: risings, settings, transits and
twilights over a grid of places and nights, for scripts/accuracy.py.

PyEphem is set as the program's levels are: pressure 0 (no refraction of its own), the centre of
the body at -0:34 for the planets, -0:50 for the Sun's rising and setting (its upper edge on the
horizon, refraction included) and -6, -12 and -18 degrees for the twilights. Every event that PyEphem finds between the night's two noons is
matched with the program's nearest event of the same body, level and direction; an event that
one of them has and the other has not is counted apart (they come in pairs, a body that just
grazes a level).
"""

import datetime
import json
import math
import random
import subprocess
import sys

import ephem

LATITUDES = (-45, -30, -15, 0, 15, 30, 45, 55, 65)
FIRST_YEAR = 1960
LAST_YEAR = 2030
FULL_NIGHTS_PER_LATITUDE = 60
SAMPLE_NIGHTS_PER_LATITUDE = 2
# An event of PyEphem's with none of the program's within this many minutes is unmatched.
MATCH_WINDOW_MINUTES = 60

BODIES = {"sun": ephem.Sun, "mercury": ephem.Mercury, "venus": ephem.Venus, "mars": ephem.Mars,
          "jupiter": ephem.Jupiter, "saturn": ephem.Saturn}
# (body, level) -> PyEphem's horizon for the body's centre: the program's levels are those of
# the centre, the Sun's semi-diameter folded into its -0.8333 degrees.
LEVELS = {("sun", "horizon"): "-0:50", ("sun", "civil"): "-6", ("sun", "nautical"): "-12",
          ("sun", "astronomical"): "-18"}
for _planet in ("mercury", "venus", "mars", "jupiter", "saturn"):
    LEVELS[(_planet, "horizon")] = "-0:34"

# The largest differences, minutes, that the full run may show (a little above what it
# measured; doc/accuracy.md gives the figures). The sample test holds the program to them.
BOUND_MINUTES = {"sun": 5.5, "twilight": 10.5, "mercury": 16.5, "venus": 6.0, "mars": 13.5,
                 "jupiter": 6.5, "saturn": 7.5, "transit": 11.0}


def nights(sample):
    """(latitude, longitude, date, zone hours) for each night: fixed by a seed."""
    rng = random.Random(1990)
    count = SAMPLE_NIGHTS_PER_LATITUDE if sample else FULL_NIGHTS_PER_LATITUDE
    chosen = []
    first = datetime.date(FIRST_YEAR, 1, 1).toordinal()
    last = datetime.date(LAST_YEAR, 12, 31).toordinal()
    for latitude in LATITUDES:
        for _ in range(count):
            longitude = round(rng.uniform(-180, 180), 2)
            date = datetime.date.fromordinal(rng.randint(first, last))
            chosen.append((latitude, longitude, date, round(longitude / 15)))
    return chosen


def program_night(program, latitude, longitude, date, zone):
    done = subprocess.run([program, "--tonight", "--latitude", str(latitude), "--longitude",
                           str(longitude), "--date", date.isoformat(), "--zone", str(zone),
                           "--json"], capture_output=True, check=False)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"accuracy.py: --tonight {latitude} {longitude} {date}: status "
                 f"{done.returncode}: {done.stderr.decode(errors='replace')}")
    return json.loads(done.stdout)


def utc_of(text):
    return datetime.datetime.fromisoformat(text).astimezone(datetime.timezone.utc).replace(
        tzinfo=None)


def program_events(record):
    """(body, level, upward) -> [UT datetime], and body -> [transit UT datetime]."""
    events = {}
    for level in ("horizon", "civil", "nautical", "astronomical"):
        for event in record["sun"][level]["events"]:
            events.setdefault(("sun", level, event["event"] in ("rise", "begin")), []).append(
                utc_of(event["time"]))
    transits = {}
    for planet in record["planets"]:
        for event in planet["horizon"]["events"]:
            events.setdefault((planet["name"], "horizon", event["event"] == "rise"), []).append(
                utc_of(event["time"]))
        transits[planet["name"]] = [utc_of(t["time"]) for t in planet["transits"]]
    return events, transits


def ephem_events(latitude, longitude, noon, end):
    observer = ephem.Observer()
    observer.lat, observer.lon = str(latitude), str(longitude)
    observer.pressure = 0
    events = {}
    for (body, level), horizon in LEVELS.items():
        observer.horizon = horizon
        for upward, find in ((True, observer.next_rising), (False, observer.next_setting)):
            observer.date = noon
            while True:
                try:
                    moment = find(BODIES[body](), use_center=True).datetime()
                except (ephem.AlwaysUpError, ephem.NeverUpError):
                    break
                if moment >= end:
                    break
                events.setdefault((body, level, upward), []).append(moment)
                observer.date = moment + datetime.timedelta(minutes=1)
    transits = {}
    observer.horizon = "0"
    for body in BODIES:
        if body == "sun":
            continue
        observer.date = noon
        while True:
            moment = observer.next_transit(BODIES[body]()).datetime()
            if moment >= end:
                break
            transits.setdefault(body, []).append(moment)
            observer.date = moment + datetime.timedelta(minutes=1)
    return events, transits


def matched(theirs, ours):
    """Differences ours minus theirs (minutes) of the nearest match, and the unmatched counts."""
    differences, unmatched = [], 0
    for moment in theirs:
        nearest = min(ours, key=lambda o: abs((o - moment).total_seconds()), default=None)
        if nearest is None or abs((nearest - moment).total_seconds()) > 60 * MATCH_WINDOW_MINUTES:
            unmatched += 1
        else:
            differences.append((nearest - moment).total_seconds() / 60)
    return differences, unmatched + max(0, len(ours) - len(theirs) - unmatched)


def kind_of(body, level):
    return body if level == "horizon" else "twilight"


def measure(program, sample):
    """One record per matched event: kind ('sun', 'twilight', a planet's name, 'transit'),
    body, year, latitude, difference in minutes; and the unmatched counts by kind."""
    records, unmatched = [], {}
    for latitude, longitude, date, zone in nights(sample):
        noon = datetime.datetime(date.year, date.month, date.day, 12) - datetime.timedelta(
            hours=zone)
        end = noon + datetime.timedelta(days=1)
        ours, our_transits = program_events(program_night(program, latitude, longitude, date,
                                                          zone))
        theirs, their_transits = ephem_events(latitude, longitude, noon, end)
        for key in set(ours) | set(theirs):
            body, level, _ = key
            differences, missing = matched(theirs.get(key, []), ours.get(key, []))
            kind = kind_of(body, level)
            unmatched[kind] = unmatched.get(kind, 0) + missing
            records += [{"kind": kind, "body": body, "year": date.year, "latitude": latitude,
                         "minutes": d} for d in differences]
        for body in set(our_transits) | set(their_transits):
            differences, missing = matched(their_transits.get(body, []),
                                           our_transits.get(body, []))
            unmatched["transit"] = unmatched.get("transit", 0) + missing
            records += [{"kind": "transit", "body": body, "year": date.year,
                         "latitude": latitude, "minutes": d} for d in differences]
    return records, unmatched


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


KINDS = ("sun", "twilight", "mercury", "venus", "mars", "jupiter", "saturn", "transit")
KIND_NAMES = {"sun": "Sun, rising and setting", "twilight": "Sun, twilights (-6°, -12°, -18°)",
              "mercury": "mercury", "venus": "venus", "mars": "mars", "jupiter": "jupiter",
              "saturn": "saturn", "transit": "planets' transits"}


def check_bounds(records):
    largest = {}
    for kind in KINDS:
        sizes = [abs(r["minutes"]) for r in records if r["kind"] == kind]
        largest[kind] = max(sizes, default=0.0)
        if largest[kind] > BOUND_MINUTES[kind]:
            sys.exit(f"accuracy.py: {kind}: an event {largest[kind]:.1f} minutes from PyEphem's,"
                     f" beyond the bound of {BOUND_MINUTES[kind]:.1f}")
    return largest


def decades():
    return list(range(FIRST_YEAR, LAST_YEAR + 1, 10))


def section(records, unmatched, night_count):
    rows = ["| events | count | median | 95th percentile | largest | mean, signed | unmatched |",
            "|---|---:|---:|---:|---:|---:|---:|"]
    for kind in KINDS:
        mine = [r["minutes"] for r in records if r["kind"] == kind]
        sizes = [abs(m) for m in mine]
        rows.append(f"| {KIND_NAMES[kind]} | {len(mine)} | {percentile(sizes, 0.5):.1f} |"
                    f" {percentile(sizes, 0.95):.1f} | {max(sizes, default=0):.1f} |"
                    f" {sum(mine) / max(1, len(mine)):+.1f} | {unmatched.get(kind, 0)} |")
    decade_rows = ["| events | " + " | ".join(f"{d}s" for d in decades()) + " |",
                   "|---|" + "---:|" * len(decades())]
    for kind in KINDS:
        cells = []
        for decade in decades():
            sizes = [abs(r["minutes"]) for r in records
                     if r["kind"] == kind and decade <= r["year"] < decade + 10]
            cells.append(f"{percentile(sizes, 0.5):.1f}" if sizes else "–")
        decade_rows.append(f"| {KIND_NAMES[kind]} | " + " | ".join(cells) + " |")
    latitude_rows = ["| latitude | " + " | ".join(f"{l}°" for l in LATITUDES) + " |",
                     "|---|" + "---:|" * len(LATITUDES)]
    for kind in ("sun", "twilight", "mars", "jupiter"):
        cells = []
        for latitude in LATITUDES:
            sizes = [abs(r["minutes"]) for r in records
                     if r["kind"] == kind and r["latitude"] == latitude]
            cells.append(f"{percentile(sizes, 0.95):.1f}" if sizes else "–")
        latitude_rows.append(f"| {KIND_NAMES[kind]} | " + " | ".join(cells) + " |")
    bound_rows = ["| events | bound, minutes |", "|---|---:|"]
    bound_rows += [f"| {KIND_NAMES[kind]} | {BOUND_MINUTES[kind]:.1f} |" for kind in KINDS]
    return f"""## The night's events

`varnosk --tonight` against PyEphem {ephem.__version__} on {night_count} nights: the latitudes
{", ".join(f"{l}°" for l in LATITUDES)}, {FULL_NIGHTS_PER_LATITUDE} nights each, at random
longitudes and dates from {FIRST_YEAR} to {LAST_YEAR} (a fixed seed), each in the zone of its
longitude. PyEphem is set as the program is: pressure 0, the body's centre (`use_center`) at
-0:34 for the planets, -0:50 for the Sun's rising and setting and -6°, -12° and -18° for the
twilights. Each event of
PyEphem's between the two noons is matched with the program's nearest one of the same body,
level and direction, to the second (the program prints them to the minute); one within
{MATCH_WINDOW_MINUTES} minutes of none, or one that the program has and PyEphem not, is
unmatched. All figures are minutes.

![The time differences of the night's events, and their medians by decade](accuracy_events.png)

{chr(10).join(rows)}

The medians of the sizes by decade show where the 1990 elements make it worse:

{chr(10).join(decade_rows)}

- **The Sun** is the best of the bodies: the Earth's orbit has the smallest eccentricity, so its
  one-term equation of centre is nearly exact. What remains is the equinox: the model's
  positions are counted from the equinox of 1990 while the sidereal time is that of the date, so
  the hour angle drifts by the precession, 0.014° a year, about 3.3 seconds of time a year from
  1990 (two minutes at the ends of the span). The quarter-day steps of the positions (the day
  count of the instant as a typed day takes it) move the Sun by up to a quarter of a degree of
  longitude between steps, a minute or so of its setting.
- **The twilights** are as close as the setting where the Sun crosses its levels steeply; at
  55° and 65° in summer it grazes -12° and -18°, and there a small error of its declination
  moves the crossing by many minutes, which gives the largest differences (95th percentiles by
  latitude below).
- **Mercury and Mars** are the worst: their eccentric orbits and, for Mars, its nearness at
  opposition turn the one-term equation of centre and the missing perturbations into degrees
  of position, and a degree of declination is minutes of rising and setting.
- **The transits** do not depend on the horizon: they are the right ascension's error alone.

95th percentile of the sizes by latitude:

{chr(10).join(latitude_rows)}

The test `accuracy.sample` runs the comparison on {SAMPLE_NIGHTS_PER_LATITUDE} nights per latitude
and fails when an event passes these bounds, set a little above the largest values of the full
run; the full run fails too if it ever exceeds them:

{chr(10).join(bound_rows)}
"""


def plot(records, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    figure, (left, right) = pyplot.subplots(1, 2, figsize=(10, 4.4), dpi=110)
    data = [[r["minutes"] for r in records if r["kind"] == kind] for kind in KINDS]
    left.boxplot(data, whis=(5, 95), showfliers=True, flierprops={"markersize": 2})
    left.set_xticks(range(1, len(KINDS) + 1))
    left.set_xticklabels(["Sun", "twilight", "mercury", "venus", "mars", "jupiter", "saturn",
                          "transits"], rotation=35, fontsize=8)
    left.axhline(0, color="black", linewidth=0.6)
    left.set_ylabel("varnosk minus PyEphem, minutes")
    left.set_title("Differences (box: quartiles, whiskers: 5th-95th)", fontsize=9)
    for kind in KINDS:
        medians = []
        for decade in decades():
            sizes = [abs(r["minutes"]) for r in records
                     if r["kind"] == kind and decade <= r["year"] < decade + 10]
            medians.append(percentile(sizes, 0.5) if sizes else math.nan)
        right.plot([d + 5 for d in decades()], medians, marker="o", markersize=3, label=kind)
    right.axvline(1990, color="black", linestyle="--", linewidth=1)
    right.set_xlabel("decade")
    right.set_ylabel("median size, minutes")
    right.set_title("Median size by decade (epoch 1990 dashed)", fontsize=9)
    right.legend(fontsize=7, ncol=2)
    right.grid(True, linewidth=0.4, alpha=0.6)
    figure.tight_layout()
    figure.savefig(path)
    pyplot.close(figure)
