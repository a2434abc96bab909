#!/usr/bin/env python3
"""Measures varnosk against its performance targets (scripts/bench.sh builds what it runs).

    bench.py --build DIR --soft PROGRAM [--baseline PROGRAM] [--passes N]

Every figure comes from the JSON that the measuring programs write: varnosk_run_stats and
varnosk_startup_ratio (one time per run or per round), Google Benchmark (--benchmark_out); the
statistics are taken here. The record modes, which take an argument, are timed here, and so is
the transcript beside them, in the same way. Exits 1 when a run fails, not when a target is
missed.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def transcript_passes(transcript):
    """How often a transcript shows its last line (before the start-up line ends): the question
    that ends every pass."""
    lines = [line for line in transcript.split(b"\r\n") if line]
    return lines.count(lines[-1]) if lines else 0


def planet_passes(count):
    """Saturn from 75 W, 40 N at 10 pm on 1997-06-15 in zone -5; 1 between passes, 2 at the end."""
    return "".join(
        f"22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n{1 if i < count else 2}\n"
        for i in range(1, count + 1))


def mixed_passes(count):
    """The planets in turn and every sixth pass a typed position, the date moving by 37.25 days a
    pass from 1900 on, the longitude and latitude changing with it."""
    lines = []
    for i in range(1, count + 1):
        year = 1900 + (i * 37 // 365) % 200
        day = 1 + (i * 7) % 28 + 0.25
        lines.append(f"{i % 24} {i % 60}\n{i % 25 - 12}\n{year}\n{1 + i % 12}\n{day:.2f}\n"
                     f"{(i * 13) % 180}\n")
        if i % 6 == 0:
            lines.append(f"2\n{i % 24} {i % 60} {i % 60}\n{i % 170 - 85} {i % 60} 0\n")
        else:
            lines.append(f"1\n{1 + i % 5}\n")
        lines.append(f"{i % 170 - 85}\n{1 if i < count else 2}\n")
    return "".join(lines)


def run_json(command):
    """The JSON object that a measuring program prints; a failed run ends the measurement."""
    result = subprocess.run(command, stdout=subprocess.PIPE, check=False)
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed (exit status {result.returncode})")
    return json.loads(result.stdout)


def timed_run(runner, program, stdin, stdout, stderr="/dev/null"):
    """Wall-clock time of one run in ms, and its peak resident memory in KiB."""
    report = run_json([runner, "-n", "1", "-i", stdin, "-o", stdout, "-e", stderr, program])
    return report["times_ms"][0], report["max_rss_kib"]


def spawned_run(command, stdin, stdout):
    """Wall-clock time in ms of one run of a command, from its start to its end as its parent
    sees them; standard error is kept out."""
    with open(stdin, "rb") as source, open(stdout, "wb") as sink:
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=[
            (os.POSIX_SPAWN_DUP2, source.fileno(), 0),
            (os.POSIX_SPAWN_DUP2, sink.fileno(), 1),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        _, status = os.waitpid(pid, 0)
        elapsed_ms = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed (exit status {os.waitstatus_to_exitcode(status)})")
    return elapsed_ms


# The record modes beside the transcript, by the arguments that choose them.
RECORD_MODES = {"transcript": [], "csv": ["--csv"], "json": ["--json"]}


def check_records(work, name, passes):
    """A record mode's output has one record per pass (CSV a header line besides)."""
    lines = (work / name).read_bytes().count(b"\n")
    expected = passes + (1 if name.endswith(".csv") else 0)
    if lines != expected:
        sys.exit(f"{name}: {lines} lines, not {expected}")


def show_records(label, count, times_ms):
    """The fastest run of each mode, its rate, and its rate against the transcript's."""
    rate = {mode: count / (min(times) / 1000) for mode, times in times_ms.items()}
    for mode, times in times_ms.items():
        ratio = "" if mode == "transcript" else f", {rate[mode] / rate['transcript']:.3f} times " \
            "the transcript's rate"
        print(f"   {label} {mode:<10}: fastest {min(times):.4f} ms, {rate[mode]:.0f} passes/s "
              f"(median {statistics.median(times):.4f} ms){ratio}")
    return {mode: rate[mode] / rate["transcript"] for mode in rate if mode != "transcript"}


def callgrind_instructions(program, arguments, stdin):
    """The instructions that callgrind counts in one run of the program."""
    with open(stdin, "rb") as source:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                 program, *arguments], stdin=source, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=False)
    found = re.search(rb"Collected : (\d+)", result.stderr)
    if result.returncode != 0 or not found:
        sys.exit(f"callgrind of {program} {' '.join(arguments)} failed (exit status "
                 f"{result.returncode})")
    return int(found.group(1))


def show_callgrind(program, work, count):
    """Callgrind's instructions for count mixed and count saturn passes in each mode; whether
    every record mode stays at most at the transcript's."""
    (work / "callgrind.mixed").write_text(mixed_passes(count))
    (work / "callgrind.saturn").write_text(planet_passes(count))
    met = {}
    for run in ("mixed", "saturn"):
        counts = {mode: callgrind_instructions(program, arguments, work / f"callgrind.{run}")
                  for mode, arguments in RECORD_MODES.items()}
        shown = ", ".join(f"{mode} {value / 1e6:.1f} M" for mode, value in counts.items())
        print(f"   {count} {run} passes: {shown} instructions")
        met[run] = all(counts[mode] <= counts["transcript"] for mode in ("csv", "json"))
    return met


def verdict(met):
    return "met" if met else "MISSED"


def google_benchmark(program, arguments, out):
    """Runs a Google Benchmark program; per benchmark, the times of its repetitions (ns), in the
    order of the program, and the counters of its first repetition."""
    # Its console report and its notes on standard error are shown only when it fails.
    result = subprocess.run([program, *arguments, f"--benchmark_out={out}",
                             "--benchmark_out_format=json"], capture_output=True, check=False)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        sys.exit(f"{program} failed (exit status {result.returncode})")
    report = json.loads(pathlib.Path(out).read_text())
    rows = {}
    standard = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
                "repetitions", "repetition_index", "threads", "iterations", "real_time",
                "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "error_occurred",
                "error_message"}
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    for row in report["benchmarks"]:
        if row.get("error_occurred"):
            sys.exit(f"{row['name']}: {row.get('error_message', 'failed')}")
        if row["run_type"] != "iteration":
            continue
        entry = rows.setdefault(row["run_name"],
                                {"order": row["family_index"], "ns": [], "counters": {}})
        entry["ns"].append(row["real_time"] * scale[row["time_unit"]])
        if not entry["counters"]:
            entry["counters"] = {key: value for key, value in row.items() if key not in standard}
    # Random interleaving runs them out of order; they are shown in the program's.
    return dict(sorted(rows.items(), key=lambda item: item[1]["order"]))


def show_benchmarks(rows):
    width = max(len(name) for name in rows)
    for name, entry in rows.items():
        counters = "".join(f"  {key} {value:.4g}" for key, value in entry["counters"].items())
        print(f"   {name:<{width}}  fastest {min(entry['ns']):8.1f} ns, median "
              f"{statistics.median(entry['ns']):8.1f} ns of {len(entry['ns'])}{counters}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=pathlib.Path)
    parser.add_argument("--soft", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--passes", type=int, default=100000)
    options = parser.parse_args()
    program = str(options.build / "varnosk")
    bench = options.build / "bench"
    runner = str(bench / "varnosk_run_stats")
    work = pathlib.Path(tempfile.mkdtemp())
    try:
        return measure(options, program, bench, runner, work)
    finally:
        shutil.rmtree(work)


def measure(options, program, bench, runner, work):
    passes = options.passes
    (work / "in").write_text(planet_passes(passes))
    print(f"== {passes} passes in plain mode (varnosk < in > out)")
    run_ms, run_rss_kib = timed_run(runner, program, work / "in", work / "out", work / "err")
    shown = transcript_passes((work / "out").read_bytes())
    errors = (work / "err").read_bytes()
    if shown != passes or errors:
        sys.exit(f"the run showed {shown} passes, not {passes}, or wrote to standard "
                 f"error:\n{errors[:400].decode(errors='replace')}")
    rate = passes / (run_ms / 1000)
    print(f"   {run_ms:.4f} ms, {rate:.0f} passes/s, {(work / 'out').stat().st_size} bytes of output")

    mixed = passes // 2
    (work / "mixed").write_text(mixed_passes(mixed))
    rounds = 9
    print(f"== {mixed} mixed passes in plain mode, the backends side by side (fastest of "
          f"{rounds} each)")
    programs = {"x87": program, "soft": options.soft}
    if options.baseline:
        programs["baseline"] = options.baseline
    # The programs alternate within each round; a program's figure is its fastest run, the one
    # least slowed by the shared machine's other work (the median is shown beside it).
    times_ms = {name: [] for name in programs}
    # In the same rounds, the x87 program's record modes beside its transcript, timed alike.
    record_ms = {mode: [] for mode in RECORD_MODES}
    for _ in range(rounds):
        for name, path in programs.items():
            times_ms[name].append(timed_run(runner, path, work / "mixed", work / f"mixed.{name}")[0])
        for mode, arguments in RECORD_MODES.items():
            record_ms[mode].append(spawned_run([program, *arguments], work / "mixed",
                                               work / f"mixed.records.{mode}"))
    mixed_rate = {}
    for name, times in times_ms.items():
        fastest, median = min(times), statistics.median(times)
        mixed_rate[name] = mixed / (fastest / 1000)
        print(f"   {name}: fastest {fastest:.4f} ms, {mixed_rate[name]:.0f} passes/s (median "
              f"{median:.4f} ms, {mixed / (median / 1000):.0f} passes/s)")
    if (work / "mixed.x87").read_bytes() != (work / "mixed.soft").read_bytes():
        sys.exit("the x87 and soft transcripts of the mixed run differ")
    print("   the two transcripts are the same, byte for byte")

    print(f"== records (--csv, --json) beside the transcript, x87, timed alike (fastest of {rounds} "
          "each): the mixed passes in the rounds above, then the saturn passes")
    for mode in ("csv", "json"):
        check_records(work, f"mixed.records.{mode}", mixed)
    record_ratios = {"mixed": show_records("mixed ", mixed, record_ms)}
    saturn_ms = {mode: [] for mode in RECORD_MODES}
    for _ in range(rounds):
        for mode, arguments in RECORD_MODES.items():
            saturn_ms[mode].append(spawned_run([program, *arguments], work / "in",
                                               work / f"saturn.records.{mode}"))
    for mode in ("csv", "json"):
        check_records(work, f"saturn.records.{mode}", passes)
    record_ratios["saturn"] = show_records("saturn", passes, saturn_ms)

    callgrind_met = None
    if shutil.which("valgrind"):
        print("== instructions (callgrind) of each mode, x87")
        callgrind_met = show_callgrind(program, work, 10000)

    print("== start-up: a whole run on empty input, against /bin/true")
    startup = run_json([str(bench / "varnosk_startup_ratio"), "-r", "31", "-n", "100", program])
    ratios = [p / r for p, r in zip(startup["program_us"], startup["reference_us"])]
    ratio = statistics.median(ratios)
    print(f"   {startup['rounds']} rounds of {startup['runs']} runs each, alternating: /bin/true "
          f"{statistics.median(startup['reference_us']):.1f} us, varnosk "
          f"{statistics.median(startup['program_us']):.1f} us")
    print(f"   ratio: median {ratio:.3f} (lowest {min(ratios):.3f}, highest {max(ratios):.3f}, "
          f"standard deviation {statistics.stdev(ratios):.3f})")

    print("== peak resident memory")
    time_program = pathlib.Path("/usr/bin/time")
    def max_rss_kib(stdin, arguments=()):
        with open(stdin, "rb") as source:
            subprocess.run([str(time_program), "-v", "-o", str(work / "time"), program,
                            *arguments], stdin=source, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
        found = re.search(r"Maximum resident set size \(kbytes\): *(\d+)",
                          (work / "time").read_text())
        return int(found.group(1))
    records_rss = {}
    if time_program.exists():
        big_rss, small_rss, tool = max_rss_kib(work / "in"), max_rss_kib("/dev/null"), \
            "/usr/bin/time -v"
        # Memory stays constant however many passes: a record mode at ten times the passes.
        for count in (10000, 100000):
            (work / "records.in").write_text(planet_passes(count))
            records_rss[count] = max_rss_kib(work / "records.in", ["--csv"])
    else:
        big_rss = run_rss_kib
        small_rss = timed_run(runner, program, "/dev/null", "/dev/null")[1]
        tool = "getrusage"
    peak_rss = max(big_rss, small_rss)
    print(f"   {tool}: {big_rss} KiB for {passes} passes, {small_rss} KiB on empty input")
    if records_rss:
        print(f"   --csv: {records_rss[10000]} KiB for 10000 passes, {records_rss[100000]} KiB for "
              "100000")

    print("== targets")
    print(f"   passes/s   {rate:.0f} (>= 100000): {verdict(rate >= 100000)}")
    print(f"   start-up   {ratio:.3f} times /bin/true (<= 1.3): {verdict(ratio <= 1.3)}")
    print(f"   memory     {peak_rss} KiB (< 8192 KiB): {verdict(peak_rss < 8192)}")
    if "baseline" in mixed_rate:
        speedup = mixed_rate["x87"] / mixed_rate["baseline"]
        print(f"   mixed x87  {mixed_rate['x87']:.0f} passes/s, {speedup:.2f} times the baseline's "
              f"{mixed_rate['baseline']:.0f} (>= 1.6 against a build with the C library's "
              f"functions): {verdict(speedup >= 1.6)}")
    else:
        print(f"   mixed x87  {mixed_rate['x87']:.0f} passes/s (VARNOSK_BENCH_BASELINE names a "
              "build to compare with)")
    print(f"   mixed soft {mixed_rate['soft']:.0f} passes/s (>= 50000): "
          f"{verdict(mixed_rate['soft'] >= 50000)}")
    soft_share = mixed_rate["soft"] / mixed_rate["x87"]
    print(f"   mixed soft {soft_share:.3f} times the x87's passes/s in the same rounds (>= 0.8): "
          f"{verdict(soft_share >= 0.8)}")
    for run, ratios in record_ratios.items():
        shown = ", ".join(f"{mode} {ratio:.3f}" for mode, ratio in ratios.items())
        print(f"   records    {run}: {shown} times the transcript's rate (>= 1.0): "
              f"{verdict(min(ratios.values()) >= 1.0)}")
    if callgrind_met is not None:
        for run, met in callgrind_met.items():
            print(f"   records    {run} instructions: --csv and --json at most the "
                  f"transcript's: {verdict(met)}")
    else:
        print("   records    instructions: needs valgrind")
    if records_rss:
        # The resident size moves by a hundred KiB or so from run to run; what grows with the
        # passes would be ten times larger at the second count.
        print(f"   records    memory {records_rss[10000]} KiB at 10000 passes, "
              f"{records_rss[100000]} KiB at 100000 (constant: at most a tenth more): "
              f"{verdict(records_rss[100000] <= records_rss[10000] * 1.1)}")
    else:
        print("   records    memory: needs /usr/bin/time")

    print("== in-process benchmarks of one pass (the fastest of 5 repetitions is the cost)")
    show_benchmarks(google_benchmark(str(bench / "varnosk_bench"),
                                     ["--benchmark_min_time=0.3", "--benchmark_repetitions=5"],
                                     work / "dialogue.json"))

    print("== correctly rounded sine, cosine and arc tangent per call, beside the C library's")
    # Nine repetitions of each, interleaved at random so that a slow spell of the machine falls
    # on both sides alike; the fastest repetition of each is its cost per call.
    functions = google_benchmark(str(bench / "varnosk_math_bench"),
                                 ["--benchmark_min_time=0.2", "--benchmark_repetitions=9",
                                  "--benchmark_enable_random_interleaving=true"],
                                 work / "math.json")
    show_benchmarks(functions)
    print("== per call, the share of the C library's time, fastest of nine each (target: at most "
          "1/3)")
    # Each function's benchmark beside the C library's of the same arguments (sin_X, sinl_X).
    for name in sorted(functions):
        function, _, arguments = name.partition("_")
        library = f"{function}l_{arguments}"
        if function in ("sin", "cos", "atan") and library in functions:
            ours, theirs = min(functions[name]["ns"]), min(functions[library]["ns"])
            share = ours / theirs
            print(f"   {name:<24} {ours:6.1f} ns beside {theirs:6.1f} ns: {share:.2f} "
                  f"{verdict(share <= 1 / 3)}")

    print("== the soft backend's steps per call, beside the MPFR steps they replaced and the x87's "
          "(fastest of five each, interleaved)")
    steps = google_benchmark(str(bench / "varnosk_steps_bench"),
                             ["--benchmark_min_time=0.2", "--benchmark_repetitions=5",
                              "--benchmark_enable_random_interleaving=true"],
                             work / "steps.json")
    for name in steps:
        kind, _, step = name.partition("/")
        if not step.endswith("_soft"):
            continue
        step = step[:-len("_soft")]
        times = {backend: min(steps[f"{kind}/{step}_{backend}"]["ns"])
                 for backend in ("soft", "mpfr", "x87") if f"{kind}/{step}_{backend}" in steps}
        shown = ", ".join(f"{backend} {ns:.1f} ns" for backend, ns in times.items())
        print(f"   {step:<14} {shown}: soft {times['mpfr'] / times['soft']:.2f} times as fast as "
              "MPFR")
    return 0


if __name__ == "__main__":
    sys.exit(main())
