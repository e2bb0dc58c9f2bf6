"""Turns the results of one scripts/bench run into the table of targets.

  python3 report.py [--quick] RESULTS_DIR

RESULTS_DIR holds conversion.json (Google Benchmark's JSON), cli_rss.json, cli_rss_repeated.json,
cli_rss_readme.json, cli_script.json, cli_script_volumes.json, cli_units.json, cli_ports.json and
startup.json (written by scripts/bench and startup.py). Prints a Markdown table with one row per
measure: the figure, what it is compared with, the ratio, the target, and PASS or
MISS (no verdict after --quick, whose single short runs only prove that every benchmark
still works, nor for the rows that are only reported). Exits 1 when a benchmark failed.
"""

import json
import os
import statistics
import sys

MiB = 1 << 20
UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SIZES = ("1MB", "64MB")
VARIANTS = {"distinct": "distinct values", "repeated": "repeated values", "readme": "README of prose and fenced blocks"}


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def benchmark_medians(path, failures):
    """name -> {"seconds" and each counter}: the median aggregate of each
    benchmark, or the median of its single runs."""
    runs = {}
    for b in load(path)["benchmarks"]:
        name = b.get("run_name", b["name"]).removesuffix("/manual_time")
        if b.get("error_occurred"):
            failures.append(f"{name}: {b.get('error_message', 'failed')}")
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        seconds = b["real_time"] * UNIT_SECONDS[b["time_unit"]]
        values = {"seconds": seconds}
        values.update({key: b[key] for key in ("text_bytes", "floor_seconds", "vs_floor") if key in b})
        runs.setdefault(name, {}).setdefault(b.get("run_type"), []).append(values)
    medians = {}
    for name, kinds in runs.items():
        chosen = kinds.get("aggregate") or kinds["iteration"]
        medians[name] = {key: statistics.median(run[key] for run in chosen) for key in chosen[0]}
    return medians


class Table:
    def __init__(self, judge):
        self.rows = []
        self.missed = 0
        self.judge = judge

    def add(self, measure, ours, compared_with, ratio, target, met=None):
        """met: True or False for a row with a target; None for a row that is only reported."""
        verdict = ""
        if self.judge and met is not None:
            verdict = "PASS" if met else "MISS"
            self.missed += 0 if met else 1
        self.rows.append((measure, ours, compared_with, ratio, target, verdict))

    def print(self):
        print("| Measure | Median | Compared with | Ratio | Target | Result |")
        print("|---|---:|---:|---:|---|---|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")


def conversion_rows(table, medians):
    run = medians.get("conversion/one_line")
    if run:
        table.add("One-line command (README example), compose and instructions",
                  f"{run['seconds'] * 1e6:,.2f} µs", "", "", "reported")

    for variant in VARIANTS:
        runs = [medians.get(f"conversion/{variant}/{size}") for size in SIZES]
        if None in runs:
            continue
        per_byte = [run["seconds"] / run["text_bytes"] for run in runs]
        ratio = max(per_byte) / min(per_byte)
        table.add(f"Time per byte, {VARIANTS[variant]}, 64 MB against 1 MB",
                  f"{per_byte[1] * 1e9:.2f} ns/B", f"{per_byte[0] * 1e9:.2f} ns/B", f"{ratio:.2f}", "≤ 2.00",
                  ratio <= 2.0)

    for variant in VARIANTS:
        for size in SIZES:
            run = medians.get(f"conversion/{variant}/{size}")
            if run is None:
                continue
            ours = run["text_bytes"] / run["seconds"] / MiB
            floor = run["text_bytes"] / run["floor_seconds"] / MiB
            table.add(f"Throughput against the token floor, {VARIANTS[variant]}, {size}",
                      f"{ours:,.0f} MiB/s", f"{floor:,.0f} MiB/s (floor)", f"{run['vs_floor']:.2f}", "reported")


def cli_row(table, cli, what="command, distinct values"):
    rss = statistics.median(cli["max_rss_kib"]) * 1024
    ratio = rss / cli["input_bytes"]
    table.add(f"CLI peak RSS, {cli['input_bytes'] / MiB:.0f} MiB {what}", f"{rss / MiB:,.0f} MiB",
              f"{cli['input_bytes'] / MiB:,.0f} MiB (input)", f"{ratio:.2f}", "≤ 4.00", ratio <= 4.0)


def cli_script_row(table, timings, key, what):
    script = statistics.median(timings["script_us"]) / 1e6
    cli = statistics.median(timings[key]) / 1e6
    ratio = script / cli
    table.add(what, f"{cli:,.2f} s", f"{script:,.2f} s (script)", f"{ratio:.2f}", "≥ 3.00", ratio >= 3.0)


def cli_script_rows(table, timings, volume_timings):
    size = f"{timings['input_bytes'] / MiB:.0f} MiB"
    for mode, key in (("", "cli_us"), (" --all-options", "cli_all_options_us")):
        cli_script_row(table, timings, key,
                       f"CLI{mode} against a straightforward Python script, {size} command, distinct values")
    cli_script_row(table, volume_timings, "cli_us",
                   f"CLI against a straightforward Python script, {volume_timings['volumes']:,} distinct -v options "
                   f"({volume_timings['input_bytes'] / MiB:.1f} MiB)")


def ordinary_rows(table, units, ports):
    size = f"{units['input_bytes'] / MiB:.0f} MiB"
    cli_script_row(table, units, "cli_us",
                   f"CLI against a 20-line Python script, {size} of distinct -p, -v, --log-opt and -e")
    rss = statistics.median(units["max_rss_kib"]) * 1024
    ratio = rss / units["input_bytes"]
    table.add(f"CLI peak RSS, {size} of distinct -p, -v, --log-opt and -e", f"{rss / MiB:,.0f} MiB",
              f"{size} (input)", f"{ratio:.2f}", "≤ 3.00", ratio <= 3.0)
    rss = statistics.median(ports["max_rss_kib"]) * 1024
    table.add(f"CLI peak RSS, {ports['ports']:,} distinct ports ({ports['input_bytes'] / MiB:.1f} MiB)",
              f"{rss / MiB:,.0f} MiB", "", "", "≤ 596 MiB" if ports["ports"] == 4500000 else "reported",
              rss <= 596 * MiB if ports["ports"] == 4500000 else None)


def startup_rows(table, startup):
    ours, floor = startup["compose-converter"], startup["floor-window"]
    rounds = len(ours["first_paint_ms"])
    paint_ours, paint_floor = statistics.median(ours["first_paint_ms"]), statistics.median(floor["first_paint_ms"])
    ratio = paint_ours / paint_floor
    table.add(f"Window start-up to first paint, Xvfb, rounds: {rounds}", f"{paint_ours:,.0f} ms",
              f"{paint_floor:,.0f} ms (floor window)", f"{ratio:.2f}", "≤ 1.15", ratio <= 1.15)
    rss_ours, rss_floor = statistics.median(ours["rss_kib"]), statistics.median(floor["rss_kib"])
    ratio = rss_ours / rss_floor
    table.add("Window RSS 1 s after first paint", f"{rss_ours / 1024:,.1f} MiB",
              f"{rss_floor / 1024:,.1f} MiB (floor window)", f"{ratio:.2f}", "≤ 1.10", ratio <= 1.10)


def main():
    quick = sys.argv[1] == "--quick"
    results = sys.argv[-1]
    failures = []
    table = Table(judge=not quick)
    conversion_rows(table, benchmark_medians(os.path.join(results, "conversion.json"), failures))
    cli_row(table, load(os.path.join(results, "cli_rss.json")))
    cli_row(table, load(os.path.join(results, "cli_rss_repeated.json")), "command, repeated values")
    cli_row(table, load(os.path.join(results, "cli_rss_readme.json")), "README of prose and fenced blocks")
    cli_script_rows(table, load(os.path.join(results, "cli_script.json")),
                    load(os.path.join(results, "cli_script_volumes.json")))
    ordinary_rows(table, load(os.path.join(results, "cli_units.json")), load(os.path.join(results, "cli_ports.json")))
    startup_rows(table, load(os.path.join(results, "startup.json")))
    table.print()
    print()
    for failure in failures:
        print(f"FAILED {failure}")
    if failures:
        sys.exit(1)
    if quick:
        print("Quick mode: every benchmark ran once; these figures are not measurements.")
    else:
        print(f"{table.missed} target(s) missed." if table.missed else "Every target met.")


if __name__ == "__main__":
    main()
