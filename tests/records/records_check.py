#!/usr/bin/env python3
"""Runs generated dialogues through the dialogue and through both record modes.

For every dialogue: the CSV reads back with Python's csv reader, every JSON line parses with
Python's json; the two modes hold the same fields with the same texts; there is one record per
pass; every number that the transcript prints is the same text in its field; standard error and
the exit status are the dialogue's. Then the answers of the records, typed again as a new
dialogue, must give the same transcript, which shows that each answer reads back to the value
that was stored.

    records_check.py --program PROGRAM [--count N] [--seed S] [--jobs J]
"""

import argparse
import concurrent.futures
import csv
import io
import json
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scripts"))
import compare_backends  # noqa: E402  (the generator of dialogues)

HEADER = ["pass", "local_hours", "local_minutes", "zone_hours", "ut_whole_hours",
          "ut_whole_minutes", "year", "month", "day", "julian_day", "days_since_epoch",
          "gst_hours", "longitude_degrees", "lst_hours", "mode_choice", "planet_choice", "planet",
          "ra_hours", "ra_minutes", "ra_seconds", "dec_degrees", "dec_minutes", "dec_seconds",
          "ra_decimal_hours", "dec_decimal_degrees", "latitude_degrees", "altitude_degrees",
          "azimuth_degrees", "fault"]

AGAIN = "      do again? 1=y 2=n"
# Labels whose number is printed on the next line, and those that follow their number.
NUMBER_AFTER = {
    "     the julian day is": "julian_day",
    "     days since epoch 90 are": "days_since_epoch",
    "     the greenwich sidereal time is": "gst_hours",
    "      the local sidereal time is": "lst_hours",
    "     the ra is": "ra_decimal_hours",
    "     the decl. is": "dec_decimal_degrees",
    "      the altitude is": "altitude_degrees",
    "      the azimuth is": "azimuth_degrees",
}
NUMBER_BEFORE = {" hours": "ut_whole_hours", " minutes": "ut_whole_minutes"}
PRINTED = set(NUMBER_AFTER.values()) | set(NUMBER_BEFORE.values())
FAULT_KINDS = {"invalid operation", "division by zero", "overflow"}


def run(program, arguments, text):
    done = subprocess.run([program, *arguments], input=text.encode("latin-1"),
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def printed_numbers(transcript):
    """The printed numbers of each pass of a plain transcript, by field."""
    lines = transcript.decode("latin-1").split("\r\n")
    passes, current, previous = [], {}, None
    for line in lines[2:]:  # after the banner
        if line == AGAIN:
            passes.append(current)
            current, previous = {}, None
            continue
        if previous in NUMBER_AFTER:
            current[NUMBER_AFTER[previous]] = line.lstrip(" ")
        elif line in NUMBER_BEFORE:
            current[NUMBER_BEFORE[line]] = previous
        previous = line
    return passes


def replay_input(records):
    """The answers of the records as a new dialogue, in the order the passes ask them."""
    order = ["local_hours", "local_minutes", "zone_hours", "year", "month", "day",
             "longitude_degrees", "mode_choice", "planet_choice", "ra_hours", "ra_minutes",
             "ra_seconds", "dec_degrees", "dec_minutes", "dec_seconds", "latitude_degrees"]
    answers = []
    for index, record in enumerate(records):
        answers += [record[name] for name in order if record.get(name, "") != ""]
        answers.append("1" if index < len(records) - 1 else "2")
    return "\n".join(answers) + "\n"


def check(program, seed):
    """The faults found in one dialogue, as sentences; none when all holds."""
    text = compare_backends.dialogue(random.Random(seed))
    plain = run(program, [], text)
    as_csv = run(program, ["--csv"], text)
    as_json = run(program, ["--json"], text)
    faults = []
    for name, result in (("csv", as_csv), ("json", as_json)):
        if result[0] != plain[0] or result[2] != plain[2]:
            faults.append(f"--{name}: exit status or standard error differ from the dialogue's")
    reader = csv.DictReader(io.StringIO(as_csv[1].decode("ascii"), newline=""))
    rows = list(reader)
    if reader.fieldnames != HEADER:
        faults.append(f"--csv header {reader.fieldnames}")
    if as_csv[1].count(b"\r"):
        faults.append("--csv has a carriage return")
    try:
        # Numbers as their texts, to compare them digit for digit.
        objects = [json.loads(line, parse_float=str, parse_int=str)
                   for line in as_json[1].decode("ascii").split("\n")[:-1]]
    except ValueError as error:
        return faults + [f"--json does not parse: {error}"]
    expected = printed_numbers(plain[1])
    if not len(rows) == len(objects) == len(expected):
        return faults + [f"{len(expected)} passes, {len(rows)} rows, {len(objects)} lines"]
    if plain[2].count(b"arithmetic fault: ") != sum("fault" in o for o in objects):
        faults.append("the faults on standard error are not those of the records")
    for number, (row, obj, printed) in enumerate(zip(rows, objects, expected), start=1):
        present = {key: value for key, value in row.items() if value != ""}
        if present != obj or list(obj) != [key for key in HEADER if key in obj]:
            faults.append(f"pass {number}: the CSV row {present} and the JSON line {obj} differ")
        if obj.get("pass") != str(number):
            faults.append(f"pass {number}: numbered {obj.get('pass')}")
        if obj.get("fault", "invalid operation") not in FAULT_KINDS:
            faults.append(f"pass {number}: fault {obj['fault']!r}")
        shown = {key: value for key, value in obj.items() if key in PRINTED}
        if obj.get("mode_choice") == "2" and "latitude_degrees" in obj:
            # The typed position in decimal is in the record but not in the transcript.
            shown.pop("ra_decimal_hours", None)
            shown.pop("dec_decimal_degrees", None)
        if shown != printed:
            faults.append(f"pass {number}: printed {printed}, recorded {shown}")
    # A read beyond the extended range is a fault that the stored answers cannot repeat.
    if b"overflow" not in plain[2]:
        again = run(program, [], replay_input(rows))
        if again != plain:
            faults.append("the answers of the records, typed again, give another transcript")
    return [f"dialogue {seed}: {fault}" for fault in faults]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()

    seeds = [args.seed * 1000003 + i for i in range(args.count)]
    failing = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, faults in zip(seeds, pool.map(lambda s: check(args.program, s), seeds,
                                                chunksize=32)):
            if faults:
                failing += 1
                if failing <= 10:
                    print("\n".join(faults))
                    print(f"  input: {compare_backends.dialogue(random.Random(seed))!r}")
    print(f"{args.count} dialogues through the dialogue, --csv and --json: {failing} failing")
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
