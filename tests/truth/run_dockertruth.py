"""Asks Docker's own client what container each text means, and Docker Compose what
container the converter's file for it means, with ../shared/dockertruth; fails on any
difference that the allow-list does not name.

    run_dockertruth.py --source DIR --cli CLI --composecheck=PATH --allow FILE
                       [--json-out FILE] INPUT...

An INPUT is a text file: a `.yaml` case table of tests/compose (the `command` of each
case), a `.md` file (its ```sh blocks that are directly followed by a ```yaml block), or
any other file, whose texts are separated by a line `%%` (one text when it has none).

Each text is known by the first ten hex digits of the SHA-256 of its bytes. An entry of
the allow-list reads `FILE ID MODES: reason`, MODES being `full`, `ordinary` or
`full,ordinary`: that text may differ in those modes. An entry whose text is now equal in
a mode it names, or that names no text of FILE, is reported so that the list can shrink.
Texts without ground truth never fail.

Exits 0 when every difference is allowed, 1 when one is not, and 77 (skipped) with one
line of reason when dockertruth cannot run here: no ../shared/dockertruth beside the
source tree, no composecheck, no docker client that can be installed, no root or no
private namespaces (dockertruth runs the texts in them only as root).
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
DOCKER = "/usr/bin/docker"
MODES = ("full", "ordinary")


def text_id(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()[:10]


def block_texts(path):
    """The texts of a data file, separated by a line `%%`, with the line each starts on."""
    data = open(path, "rb").read()
    texts, line, begin = [], 1, 0
    while begin < len(data):
        end = data.find(b"\n%%\n", begin)
        if end < 0:
            end = len(data)
        text = data[begin:end]
        texts.append((line, text))
        line += text.count(b"\n") + 2
        begin = end + 4
    return texts


def case_texts(path):
    """The commands of a tests/compose case table, with the line of each case."""
    from ruamel.yaml import YAML

    table = YAML().load(open(path, encoding="utf-8"))
    return [(case.lc.line + 1, case["command"].encode()) for case in table["cases"]]


def readme_texts(path):
    """The README's examples: each ```sh block that is directly followed by a ```yaml block."""
    text = open(path, encoding="utf-8").read()
    pattern = re.compile(r"```sh\n((?:(?!```).)*)```\n\n```yaml\n", re.S)
    return [(text.count("\n", 0, m.start()) + 2, m.group(1).encode()) for m in pattern.finditer(text)]


def read_inputs(paths):
    """[(file name, line, id, bytes)] for every text of every input."""
    texts = []
    for path in paths:
        if path.endswith(".yaml"):
            found = case_texts(path)
        elif path.endswith(".md"):
            found = readme_texts(path)
        else:
            found = block_texts(path)
        name = os.path.basename(path)
        texts += [(name, line, text_id(data), data) for line, data in found]
    return texts


def read_allow_list(path):
    """{(file, id): (modes, reason, line)} from the allow-list."""
    entries = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        match = re.fullmatch(r"(\S+)\s+([0-9a-f]{10})\s+([a-z,]+):\s*(.+)", line)
        modes = set(match.group(3).split(",")) if match else set()
        if not match or not modes <= set(MODES):
            raise SystemExit(f"{path}:{number}: expected `FILE ID full|ordinary|full,ordinary: reason`")
        entries[(match.group(1), match.group(2))] = (modes, match.group(4), number)
    return entries


def why_not_here(args):
    """The reason dockertruth cannot run on this machine, or None."""
    if not os.path.isfile(args.dockertruth):
        return f"no dockertruth at {args.dockertruth} (a clone without ../shared)"
    if not args.composecheck or not os.path.isfile(args.composecheck):
        return f"no composecheck (COMPOSECHECK is {args.composecheck or 'not set'})"
    if os.geteuid() != 0:
        return "not root: dockertruth runs the texts in private namespaces only as root"
    if not shutil.which("unshare"):
        return "no unshare (util-linux) for private namespaces"
    probe = subprocess.run(["unshare", "-m", "-n", "--propagation", "private", "true"], capture_output=True)
    if probe.returncode != 0:
        return "private mount and network namespaces are not available: " + probe.stderr.decode().strip()
    if not os.access(DOCKER, os.X_OK) and not shutil.which("apt-get"):
        return f"{DOCKER} is missing and there is no apt-get to install docker.io"
    return None


def dockertruth(args, paths):
    """dockertruth's JSON report on the text files, or None, what it said and whether it
    stopped on a fault of its own (a traceback) rather than a setup error."""
    # dockertruth reads ../shared/composecheck from the project's root; run it from there
    run = subprocess.run([sys.executable, args.dockertruth, "--json", "--mode", "both", "--cli", args.cli,
                          "--composecheck", args.composecheck] + paths,
                         cwd=args.source, capture_output=True, text=True)
    try:
        return json.loads(run.stdout), "", False
    except json.JSONDecodeError:
        said = f"dockertruth failed (exit {run.returncode}):\n{run.stderr}{run.stdout}"
        return None, said, "Traceback (most recent call last)" in run.stderr


def run_dockertruth(args, texts):
    """dockertruth's report on every text, in one call. When dockertruth breaks down on
    one of them, each text is asked alone, so that the texts it cannot read are named and
    the others still checked; their results then say `dockertruth failed`."""
    with tempfile.TemporaryDirectory(prefix="truth-") as scratch:
        paths = []
        for index, (_name, _line, _id, data) in enumerate(texts):
            paths.append(os.path.join(scratch, f"{index:04d}.txt"))
            with open(paths[-1], "wb") as f:
                f.write(data)
        report, said, broke = dockertruth(args, paths)
        if report is not None or not broke:
            return report, said
        results = []
        for path in paths:
            alone, said_alone, broke = dockertruth(args, [path])
            if alone is None:
                if not broke:
                    return None, said_alone
                last = said_alone.strip().splitlines()[-1] if said_alone.strip() else "no output"
                results.append({"status": "dockertruth failed", "why": last, "modes": {}})
            else:
                results += alone["texts"]
        return {"texts": results}, ""


def shown(value):
    return "(absent)" if value is None else json.dumps(value, sort_keys=True, ensure_ascii=False)


def difference_line(item):
    where = f"[{item['container']}] " if item.get("container") else ""
    note = f" ({item['note']})" if item.get("note") else ""
    return f"{where}{item['field']}: docker {shown(item['docker'])} | ours {shown(item['ours'])}{note}"


def first_line(data: bytes) -> str:
    for line in data.decode("utf-8", "replace").splitlines():
        if line.strip():
            return line.strip()[:100]
    return "(blank)"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the project's source tree")
    parser.add_argument("--cli", required=True)
    parser.add_argument("--composecheck", default="")
    parser.add_argument("--allow", required=True)
    parser.add_argument("--json-out", help="also save dockertruth's JSON with each text's file, line and id")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()
    args.dockertruth = os.path.normpath(os.path.join(args.source, "..", "shared", "dockertruth", "dockertruth"))

    reason = why_not_here(args)
    if reason:
        print("skipped: " + reason)
        return SKIP

    texts = read_inputs(args.inputs)
    allowed = read_allow_list(args.allow)
    started = time.monotonic()
    report, crashed = run_dockertruth(args, texts)
    seconds = time.monotonic() - started
    if report is None:
        if not os.access(DOCKER, os.X_OK):
            print(f"skipped: {DOCKER} is missing and docker.io could not be installed")
            return SKIP
        print(crashed)
        return 1
    results = report["texts"]
    if len(results) != len(texts):
        print(f"dockertruth answered for {len(results)} texts instead of {len(texts)}")
        return 1

    failed, shrink, no_truth, equal = [], [], [], 0
    seen = set()
    for (name, line, tid, data), result in zip(texts, results):
        result["source"] = {"file": name, "line": line, "id": tid}
        where = f"{name}:{line} {tid} ({first_line(data)})"
        if result["status"] == "no ground truth":
            no_truth.append(f"{where}: {result['why']}")
            continue
        if result["status"] == "dockertruth failed":
            failed.append(f"{where}: dockertruth failed on this text: {result['why']}")
            continue
        entry = allowed.get((name, tid))
        seen.add((name, tid))
        modes_allowed, why = (entry[0], entry[1]) if entry else (set(), "")
        differing = [mode for mode in MODES if result["modes"][mode]["status"] == "differs"]
        if not differing:
            equal += 1
        unexpected = [mode for mode in differing if mode not in modes_allowed]
        if unexpected:
            lines = [f"{where}: differs in {', '.join(unexpected)}"]
            for mode in unexpected:
                lines += [f"    {mode}: {difference_line(item)}" for item in result["modes"][mode]["differences"]]
            failed.append("\n".join(lines))
        now_equal = sorted(modes_allowed - set(differing))
        if now_equal:
            shrink.append(f"{where}: allowed to differ in {', '.join(now_equal)} ({why}), now equal there")
    names = {name for name, _line, _id, _data in texts}
    for (name, tid), (_modes, why, number) in sorted(allowed.items()):
        if name in names and (name, tid) not in seen:
            shrink.append(f"allow-list line {number}: {name} {tid} ({why}) names no text with ground truth")

    if args.json_out:
        with open(args.json_out, "w", encoding="utf-8") as f:
            json.dump(report, f, indent=1, ensure_ascii=False)

    for block in failed:
        print(block)
    if shrink:
        print("\nThe allow-list can shrink:")
        print("\n".join("  " + line for line in shrink))
    if no_truth:
        print("\nWithout ground truth (not counted):")
        print("\n".join("  " + line for line in no_truth))
    allowed_count = len(texts) - len(no_truth) - equal - len(failed)
    print(f"\n{len(texts)} texts in {seconds:.0f} s: {equal} equal in both modes, {allowed_count} differ as allowed, "
          f"{len(failed)} fail, {len(no_truth)} without ground truth")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
