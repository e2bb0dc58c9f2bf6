"""Feeds the headless converter enormous commands and reports, for each, the processor
time (user and system, which a busy machine disturbs less than the wall clock) and the
peak resident memory (both from /usr/bin/time -v) against the size of the input.

    /usr/bin/python3 bench/enormous_inputs.py build/release/bin/compose-converter-cli [--quick]

The many-options inputs run at 100,000 options and at four times that; a linear
conversion takes about four times as long for the larger, a quadratic one sixteen times.
"""

import os
import re
import subprocess
import sys
import tempfile

MB = 1 << 20


def identical_options(size: int) -> bytes:
    block = b"-p 8080:80 -v /srv/data:/data -e KEY=value --log-opt max-size=10m "
    return b"docker run -d " + block * (size // len(block)) + b"nginx:1.25"


def distinct_options(size: int) -> bytes:
    parts, total, i = [b"docker run -d "], 0, 0
    while total < size:
        part = b"-p %d:80 -v /srv/d%d:/data " % (i, i)
        parts.append(part)
        total += len(part)
        i += 1
    parts.append(b"nginx:1.25")
    return b"".join(parts)


def single_token(size: int) -> bytes:
    return b"docker run -v " + b"a" * size + b" nginx"


def log_keys(count: int) -> bytes:
    return b"docker run " + b" ".join(b"--log-opt key%d=v%d" % (i, i) for i in range(count)) + b" img"


def repeated_ports(count: int) -> bytes:
    return b"docker run " + b"-p 80:80 " * count + b"img"


def measure(cli: str, data: bytes) -> tuple[float, int]:
    with tempfile.NamedTemporaryFile() as f:
        f.write(data)
        f.flush()
        with open(f.name, "rb") as stdin:
            result = subprocess.run(["/usr/bin/time", "-v", cli], stdin=stdin, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, check=False)
    if result.returncode != 0:
        raise SystemExit(f"the converter failed: {result.stderr.decode(errors='replace')[-500:]}")

    def field(name: bytes) -> float:
        return float(re.search(re.escape(name) + rb": ([\d.]+)", result.stderr).group(1))

    cpu = field(b"User time (seconds)") + field(b"System time (seconds)")
    return cpu, int(field(b"Maximum resident set size (kbytes)")) * 1024


def main() -> int:
    cli = sys.argv[1]
    quick = "--quick" in sys.argv[2:]
    scale = 100 if quick else 1

    cases = [
        ("100 MB command, identical options", identical_options(100 * MB // scale)),
        ("100 MB command, distinct options", distinct_options(100 * MB // scale)),
        ("one 50 MB token", single_token(50 * MB // scale)),
    ]
    print(f"{'input':<40} {'size':>10} {'cpu':>8} {'peak RSS':>10} {'RSS/input':>9}")
    for name, data in cases:
        elapsed, peak = measure(cli, data)
        print(f"{name:<40} {len(data) / MB:>8.1f}MB {elapsed:>7.2f}s {peak / MB:>8.1f}MB {peak / len(data):>9.2f}")

    print()
    print(f"{'input':<40} {'count':>10} {'cpu':>8} {'count x4':>10} {'ratio':>9}")
    for name, make in (("distinct --log-opt keys", log_keys), ("identical -p options", repeated_ports)):
        count = 100_000 // scale
        base, _ = measure(cli, make(count))
        larger, _ = measure(cli, make(4 * count))
        print(f"{name:<40} {count:>10} {base:>7.2f}s {larger:>9.2f}s {(larger / base if base else float('nan')):>9.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
