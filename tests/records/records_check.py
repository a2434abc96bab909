#!/usr/bin/env python3
"""Runs generated dialogues through the dialogue and through both record modes.

For every dialogue: the CSV reads back with Python's csv reader, every JSON line parses with
Python's json; the two modes hold the same fields with the same texts; there is one record per
pass (the transcript's last line, the question that ends every pass, is shown once per pass);
the numbers that the transcript prints, in order, are the printed fields of the records in the
records' order, text for text; standard error and the exit status are the dialogue's. Then the
answers of the records, typed again as a new dialogue, must give the same transcript, which
shows that each answer reads back to the value that was stored.

It knows the records' fields by name, and nothing of the dialogue's texts: a line of the
transcript is a printed number when it is one, whatever stands around it.

    records_check.py --program PROGRAM [--count N] [--seed S] [--jobs J]
"""

import argparse
import concurrent.futures
import csv
import io
import json
import os
import random
import re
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

# The fields that the transcript prints, in the records' order; on the typed path the decimal
# position is recorded but not printed.
PRINTED = ["ut_whole_hours", "ut_whole_minutes", "julian_day", "days_since_epoch", "gst_hours",
           "lst_hours", "ra_decimal_hours", "dec_decimal_degrees", "altitude_degrees",
           "azimuth_degrees"]
NOT_PRINTED_ON_THE_TYPED_PATH = {"ra_decimal_hours", "dec_decimal_degrees"}
# A line that is a number as "%d" and "%f" print it, after its blanks.
NUMBER_LINE = re.compile(r" *(-?[0-9]+(\.[0-9]+)?|[+-](INF|NAN))")
FAULT_KINDS = {"invalid operation", "division by zero", "overflow"}


def run(program, arguments, text):
    done = subprocess.run([program, *arguments], input=text.encode("latin-1"),
                          capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def transcript_lines(transcript):
    return transcript.decode("latin-1").split("\r\n")


def printed_numbers(transcript):
    """Every number that a plain transcript prints, in order, as its text."""
    return [line.lstrip(" ") for line in transcript_lines(transcript)
            if NUMBER_LINE.fullmatch(line)]


def pass_count(transcript):
    """How often the transcript's last line (before the start-up line ends) is shown: the
    question at the end of every pass."""
    lines = [line for line in transcript_lines(transcript) if line != ""]
    return lines.count(lines[-1])


def recorded_numbers(objects):
    """The printed fields of the records, in order."""
    numbers = []
    for obj in objects:
        typed = obj.get("mode_choice") == "2"
        numbers += [obj[key] for key in PRINTED
                    if key in obj and not (typed and key in NOT_PRINTED_ON_THE_TYPED_PATH)]
    return numbers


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
    passes = pass_count(plain[1])
    if not len(rows) == len(objects) == passes:
        return faults + [f"{passes} passes, {len(rows)} rows, {len(objects)} lines"]
    if plain[2].count(b"arithmetic fault: ") != sum("fault" in o for o in objects):
        faults.append("the faults on standard error are not those of the records")
    for number, (row, obj) in enumerate(zip(rows, objects), start=1):
        present = {key: value for key, value in row.items() if value != ""}
        if present != obj or list(obj) != [key for key in HEADER if key in obj]:
            faults.append(f"pass {number}: the CSV row {present} and the JSON line {obj} differ")
        if obj.get("pass") != str(number):
            faults.append(f"pass {number}: numbered {obj.get('pass')}")
        if obj.get("fault", "invalid operation") not in FAULT_KINDS:
            faults.append(f"pass {number}: fault {obj['fault']!r}")
    printed, recorded = printed_numbers(plain[1]), recorded_numbers(objects)
    if printed != recorded:
        faults.append(f"the transcript printed {printed}, the records hold {recorded}")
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
