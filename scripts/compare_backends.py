#!/usr/bin/env python3
"""Runs generated dialogues through two builds of varnosk and compares their whole output.

Each program is a command line: a path, or an emulator with its options and then the path
("qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64-linux/varnosk"). Each dialogue is one
run in plain mode, the transcript, or with --csv or --json, the records: its standard output,
standard error and exit status must be the same byte for byte. The counts of passes and faults
come from the first program's records (its own run in --json, or that run in the other modes). The dialogues mix sensible answers, answers at the edges of what the stages take and
junk, over one to four passes. A dialogue that differs is written to the findings folder with
both transcripts, and the run fails.

    compare_backends.py --first COMMAND --second COMMAND [--csv | --json] [--count N] [--seed S]
                        [--jobs J] [--findings DIR]

With --tonight, each of the N runs is instead one generated night of varnosk --tonight (a place
anywhere, now and then at a pole or out of range, a date from 1900 to 2100, a zone in whole
hours, halves or quarters): its table, --json and --csv, each compared in the same way.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shlex
import subprocess
import sys
import time

JUNK = ["x", ",", ".", "-.", "+.e5", "5e+x", "+IN5", "-NAN", "+NAN", "+INF", "-INF", "1e40",
        "-1e40", "2e4932", "0.2e4933", "1e-45", "340282356779733661637539395458142568448",
        "42949672961", "65538", "-65535", "\x1a", "1,5", "--3", "1e-4950", "0x10", ""]


def number(rng, low, high, digits=3):
    return f"{rng.uniform(low, high):.{digits}f}"


def pick(rng, sensible, boundary, junk_share=0.06, boundary_share=0.12):
    """One answer: mostly sensible, sometimes at an edge, now and then junk."""
    roll = rng.random()
    if roll < junk_share:
        return rng.choice(JUNK)
    if roll < junk_share + boundary_share:
        return rng.choice(boundary)
    return sensible()


def dialogue(rng):
    lines = []
    passes = rng.choice([1, 1, 2, 2, 3, 4])
    for index in range(passes):
        lines.append(pick(rng, lambda: f"{rng.randint(0, 23)} {rng.randint(0, 59)}",
                          ["0 0", "24 0", "23 59.999", "-1 0", "12 60", "0 -30", "48 0"]))
        lines.append(pick(rng, lambda: str(rng.randint(-12, 14)),
                          ["0", "-0", "32767", "-32768", "40000", "24", "-24"]))
        lines.append(pick(rng, lambda: str(rng.randint(1900, 2100)),
                          ["0", "-4712", "1582", "1990", "2000", "1e30", "9999.5"]))
        lines.append(pick(rng, lambda: str(rng.randint(1, 12)),
                          ["0", "13", "-1", "1", "2", "2.5", "12"]))
        lines.append(pick(rng, lambda: number(rng, 1, 31, rng.choice([0, 2, 5])),
                          ["0", "31.999", "1e9", "-1", "15.5", "0.0001"]))
        lines.append(pick(rng, lambda: number(rng, -180, 180, rng.choice([0, 3, 6])),
                          ["0", "-0", "180", "360", "1e38", "-1e38", "720.5"]))
        mode = pick(rng, lambda: rng.choice(["1", "2"]), ["0", "3", "-1", "65538", "65537"])
        lines.append(mode)
        if mode == "2":
            lines.append(pick(rng, lambda: f"{rng.randint(0, 23)} {rng.randint(0, 59)} "
                                           f"{number(rng, 0, 60, 2)}",
                              ["0 0 0", "24 0 0", "-1 -30 0", "12 0 1e30"]))
            lines.append(pick(rng, lambda: f"{rng.randint(-89, 89)} {rng.randint(-59, 59)} "
                                           f"{number(rng, -59, 59, 1)}",
                              ["90 0 0", "-90 0 0", "0 0 0", "91 0 0", "45 60 0"]))
        else:
            lines.append(pick(rng, lambda: str(rng.randint(1, 5)),
                              ["0", "6", "-1", "65537", "3"]))
        lines.append(pick(rng, lambda: number(rng, -90, 90, rng.choice([0, 2, 4])),
                          ["90", "-90", "0", "-0", "91", "1e38", "89.9999"]))
        last = index == passes - 1
        lines.append("2" if last else pick(rng, lambda: "1", ["65537", "-65535", "1"],
                                           junk_share=0.02))
    return "\n".join(lines) + "\n"


def night(rng):
    """The options of one --tonight run."""
    latitude = pick(rng, lambda: number(rng, -90, 90, rng.choice([0, 2, 4])),
                    ["90", "-90", "0", "66.56", "-66.56", "89.99", "40N", "33.9S", "90.5"],
                    junk_share=0.01)
    longitude = pick(rng, lambda: number(rng, -180, 180, rng.choice([0, 2, 4])),
                     ["180", "-180", "0", "77W", "151.2E", "179.99", "-180.5"], junk_share=0.01)
    date = f"{rng.randint(1900, 2100):04d}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"
    date = pick(rng, lambda: date, ["2000-02-29", "1900-03-01", "2100-12-31", "2023-02-29"],
                junk_share=0.01)
    zone = pick(rng, lambda: f"{rng.randint(-12, 13) + rng.choice([0, 0, 0, 0.5, 0.75]):+g}",
                ["+5:45", "-3:30", "+14", "-12", "+14.25"], junk_share=0.01)
    return ["--latitude", latitude, "--longitude", longitude, "--date", date, "--zone", zone]


def compare_night(job):
    first, second, _, seed = job
    options = night(random.Random(seed))
    results = []
    for extra in ([], ["--json"], ["--csv"]):
        arguments = ["--tonight"] + options + extra
        one, two = run(first + arguments, ""), run(second + arguments, "")
        results.append((arguments, one, two))
    return seed, results


def compare_nights(args, first, second):
    differing = 0
    started = time.monotonic()
    jobs = [(first, second, None, args.seed * 1000003 + i) for i in range(args.count)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, results in pool.map(compare_night, jobs, chunksize=8):
            for arguments, one, two in results:
                if one == two:
                    continue
                differing += 1
                os.makedirs(args.findings, exist_ok=True)
                base = os.path.join(args.findings, f"night_{seed}_{len(arguments)}")
                with open(base + ".args", "w") as f:
                    f.write("\n".join(arguments) + "\n")
                for name, result in (("first", one), ("second", two)):
                    with open(f"{base}.{name}.out", "wb") as f:
                        f.write(result[1])
                    with open(f"{base}.{name}.err", "wb") as f:
                        f.write(result[2] + f"exit status {result[0]}\n".encode())
    print(f"{args.count} nights, each a table, JSON and CSV, compared in "
          f"{time.monotonic() - started:.0f} s by {args.jobs} workers: {differing} differ"
          + (f"; options and outputs in {args.findings}" if differing else ""))
    return 1 if differing else 0


def run(command, text):
    done = subprocess.run(command, input=text.encode(), capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def compare(job):
    first, second, arguments, seed = job
    text = dialogue(random.Random(seed))
    one = run(first + arguments, text)
    two = run(second + arguments, text)
    records = one[1] if arguments == ["--json"] else run(first + ["--json"], text)[1]
    return seed, text, one, two, [json.loads(line) for line in records.splitlines()]


def default_jobs():
    """The cores this process may run on (taskset), not all the machine's, and no more than
    VARNOSK_JOBS, which caps the parallel work of every script on a machine shared with other
    work (ctest hands it on to this comparison from the test command's environment)."""
    cores = len(os.sched_getaffinity(0))
    cap = os.environ.get("VARNOSK_JOBS", "")
    return min(cores, int(cap)) if cap.isdigit() and int(cap) > 0 else cores


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--first", required=True)
    parser.add_argument("--second", required=True)
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--findings", default="build/compare-backends")
    parser.add_argument("--jobs", type=int, default=default_jobs())
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--csv", action="store_const", const=["--csv"], dest="arguments",
                      help="compare the CSV records in place of the transcripts")
    mode.add_argument("--json", action="store_const", const=["--json"], dest="arguments",
                      help="compare the JSON records in place of the transcripts")
    mode.add_argument("--tonight", action="store_true",
                      help="compare generated nights of --tonight in place of dialogues")
    args = parser.parse_args()
    arguments = args.arguments or []

    first, second = shlex.split(args.first), shlex.split(args.second)
    if args.tonight:
        return compare_nights(args, first, second)
    jobs = [(first, second, arguments, args.seed * 1000003 + i) for i in range(args.count)]
    differing = 0
    passes = 0
    # How many dialogues reach the two reports on standard error that the x87 unit raises in
    # hardware and the soft backend must raise alike.
    faults = 0
    domain_reports = 0
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, text, one, two, records in pool.map(compare, jobs, chunksize=64):
            passes += len(records)
            faults += any("fault" in record for record in records)
            domain_reports += b"sqrt: DOMAIN error" in one[2]
            if one != two:
                differing += 1
                os.makedirs(args.findings, exist_ok=True)
                base = os.path.join(args.findings, f"dialogue_{seed}")
                with open(base + ".in", "w") as f:
                    f.write(text)
                for name, result in (("first", one), ("second", two)):
                    with open(f"{base}.{name}.out", "wb") as f:
                        f.write(result[1])
                    with open(f"{base}.{name}.err", "wb") as f:
                        f.write(result[2] + f"exit status {result[0]}\n".encode())
    shown = " ".join(arguments) or "transcript"
    print(f"{args.count} dialogues, {shown} ({passes} passes; {faults} with an arithmetic fault, "
          f"{domain_reports} with the square root's domain report) compared in "
          f"{time.monotonic() - started:.0f} s by {args.jobs} workers: {differing} differ"
          + (f"; inputs and transcripts in {args.findings}" if differing else ""))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
