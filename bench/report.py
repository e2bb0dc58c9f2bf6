"""Turns the results of one scripts/bench run into the table of medians and ratios.

  python3 report.py [--quick] RESULTS_DIR

RESULTS_DIR holds conversion.json and window.json (Google Benchmark's JSON), cli_rss.json
and startup.json (written by scripts/bench and startup.py). Prints a Markdown table; each
row names its target and whether this run met it (not after --quick, whose single short
runs only prove that every benchmark still works).
"""

import json
import os
import statistics
import sys

FAILURES = []  # benchmarks that reported an error instead of a time

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
# The figures each benchmark measures next to its own (see conversion_bench.cpp).
COUNTERS = ("floor_seconds", "vs_floor", "times_floor", "small_seconds", "per_option_ratio", "page_faults")
MiB = 1 << 20


def benchmark_medians(path):
    """name -> {"seconds": median real time, and each counter's median}, from the median
    aggregates (or the median of single runs)."""
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians, singles = {}, {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"]).removesuffix("/manual_time")
        if b.get("error_occurred"):
            FAILURES.append(f"{name}: {b.get('error_message', 'failed')}")
            continue
        values = {"seconds": b["real_time"] * UNIT_SECONDS[b["time_unit"]]}
        if "bytes_per_second" in b:
            values["bytes"] = b["bytes_per_second"] * values["seconds"]  # the text's real size
        values.update({key: b[key] for key in COUNTERS if key in b})
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = values
        else:
            singles.setdefault(name, []).append(values)
    for name, runs in singles.items():
        medians.setdefault(name, {key: statistics.median(run[key] for run in runs) for key in runs[0]})
    return medians


def load(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Table:
    def __init__(self, judge):
        self.rows = []
        self.missed = 0
        self.judge = judge

    def add(self, measure, ours, floor, ratio, target, met):
        if not self.judge:
            met = None
        if met is False:
            self.missed += 1
        verdict = "" if met is None else ("yes" if met else "**no**")
        self.rows.append((measure, ours, floor, ratio, target, verdict))

    def print(self):
        print("| Measure | Ours (median) | Floor (median) | Ratio | Target | Met |")
        print("|---|---:|---:|---:|---|---|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")


def mb_per_s(size_bytes, seconds):
    return f"{size_bytes / seconds / MiB:,.0f} MiB/s"


def conversion_rows(table, medians):
    # Each conversion repetition times the floor right before every conversion on the same
    # text: the ratio comes from those pairs, so that the machine's changes of speed, which
    # reach two times over minutes, fall on both sides alike.
    sizes = {"1KB": 1 << 10, "1MB": 1 << 20, "64MB": 64 << 20}
    for variant in ("distinct", "repeated"):
        per_byte, per_floor_byte = {}, {}
        for size_name, size in sizes.items():
            run = medians.get(f"conversion/{variant}/{size_name}")
            if run is None or "vs_floor" not in run:
                continue
            ours, floor, ratio = run["seconds"], run["floor_seconds"], run["vs_floor"]
            size = run.get("bytes", size)  # a text is its nominal size or up to one block more
            per_byte[size_name] = ours / size
            per_floor_byte[size_name] = 1 / ratio  # our time per byte in units of the floor's
            bound = size_name != "1KB"
            table.add(f"Conversion throughput, {variant} values, {size_name}", mb_per_s(size, ours),
                      mb_per_s(size, floor), f"{ratio:.2f}", "≥ 0.50 of floor" if bound else "(reported)",
                      ratio >= 0.5 if bound else None)
        if len(per_byte) == len(sizes):
            # The time per byte as measured; beside it, the same in units of the floor's time
            # per byte, which shows how much of a spread this machine's changes of speed made.
            spread = max(per_byte.values()) / min(per_byte.values())
            table.add(f"Conversion time per byte, {variant}, slowest/fastest of 1KB..64MB",
                      " / ".join(f"{per_byte[s] * 1e9:.1f}" for s in sizes) + " ns/B",
                      " / ".join(f"{per_floor_byte[s]:.1f}" for s in sizes) + " floors/B", f"{spread:.2f}",
                      "≤ 1.50", spread <= 1.5)

    shapes = {"log_opt_distinct_keys": "distinct --log-opt keys", "publish_repeated": "repeated -p (same port)",
              "publish_distinct": "repeated -p (distinct ports)"}
    for shape, label in shapes.items():
        # Both counts are converted in every iteration, one right after the other.
        run = medians.get(f"scaling/{shape}")
        if run is None or "per_option_ratio" not in run:
            continue
        big, small, ratio = run["seconds"] / 100_000, run["small_seconds"] / 10_000, run["per_option_ratio"]
        table.add(f"Scaling, {label}: time per option at 100,000 / at 10,000",
                  f"{big * 1e9:,.0f} ns", f"{small * 1e9:,.0f} ns (at 10,000)", f"{ratio:.2f}",
                  "≤ 1.50 (linear)", ratio <= 1.5)


def page_fault_line(medians):
    """Page faults per conversion: fresh memory's cost, which the floor does not have."""
    parts = []
    for variant in ("distinct", "repeated"):
        counts = [medians.get(f"conversion/{variant}/{size}", {}).get("page_faults") for size in ("1KB", "1MB", "64MB")]
        if None not in counts:
            parts.append(f"{variant} " + " / ".join(f"{count:,.0f}" for count in counts))
    return "Page faults per conversion at 1KB / 1MB / 64MB (the floor takes none): " + "; ".join(parts) if parts else ""


def cli_rows(table, cli):
    for run in cli or []:
        rss = statistics.median(run["max_rss_kib"]) * 1024
        ratio = rss / run["input_bytes"]
        table.add(f"CLI peak RSS, {run['input_bytes'] / MiB:.0f} MiB command, {run['variant']}"
                  + (", --instructions" if run.get("instructions") else ""),
                  f"{rss / MiB:,.0f} MiB", f"{run['input_bytes'] / MiB:,.0f} MiB (input)", f"{ratio:.2f}",
                  "≤ 4.00 × input", ratio <= 4.0)


def window_rows(table, medians):
    # Each step's floor is timed right before it on every iteration (see window_bench.cpp).
    rows = [("Convert in the window, 1 MB command", "window/convert_to_compose/1MB"),
            ("Paste 1 MB into the input", "window/paste_input/1MB")]
    for label, name in rows:
        run = medians.get(name)
        if run is None or "times_floor" not in run:
            continue
        ours, floor, ratio = run["seconds"], run["floor_seconds"], run["times_floor"]
        table.add(label, f"{ours * 1e3:,.1f} ms", f"{floor * 1e3:,.1f} ms", f"{ratio:.2f}", "≤ 1.50", ratio <= 1.5)


def startup_rows(table, startup):
    if not startup:
        return
    ours, floor = startup["compose-converter"], startup["floor-window"]
    rounds = len(ours["first_paint_ms"])
    paint_ours, paint_floor = statistics.median(ours["first_paint_ms"]), statistics.median(floor["first_paint_ms"])
    ratio = paint_ours / paint_floor
    table.add(f"Start-up to first paint, Xvfb, {rounds} rounds", f"{paint_ours:,.0f} ms", f"{paint_floor:,.0f} ms",
              f"{ratio:.2f}", "≤ 1.15", ratio <= 1.15)
    rss_ours, rss_floor = statistics.median(ours["rss_kib"]), statistics.median(floor["rss_kib"])
    ratio = rss_ours / rss_floor
    table.add("RSS 1 s after first paint", f"{rss_ours / 1024:,.1f} MiB", f"{rss_floor / 1024:,.1f} MiB",
              f"{ratio:.2f}", "≤ 1.10", ratio <= 1.10)


def main():
    quick = sys.argv[1] == "--quick"
    results = sys.argv[-1]
    table = Table(judge=not quick)
    conversion = benchmark_medians(os.path.join(results, "conversion.json"))
    conversion_rows(table, conversion)
    cli_rows(table, load(os.path.join(results, "cli_rss.json")))
    window_rows(table, benchmark_medians(os.path.join(results, "window.json")))
    startup_rows(table, load(os.path.join(results, "startup.json")))
    table.print()
    print()
    if line := page_fault_line(conversion):
        print(line)
        print()
    for failure in FAILURES:
        print(f"FAILED {failure}")
    if FAILURES:
        sys.exit(1)
    if quick:
        print("Quick mode: every benchmark ran once; these figures are not measurements.")
    else:
        print(f"{table.missed} target(s) missed." if table.missed else "Every target met.")


if __name__ == "__main__":
    main()
