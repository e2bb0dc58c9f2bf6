"""Converts every text of the given files in the ordinary and the full conversion and
loads both files with Docker Compose's own loader: where the ordinary file loads, the
full one must load too, since it only adds what Compose can express.

    check_full_loads.py [--composecheck PATH] CLI FILE...

A FILE is a case table of tests/compose (`.yaml`: each case's command, with its `env`
and `files`), a Markdown file (`.md`: each ```sh block directly followed by a ```yaml
block) or a text file whose texts are separated by a line `%%`. The loader is chosen as
check_loaded_compose.py chooses it; without one the script exits 77 (skipped).

Fails only where the ordinary file loads and the full one does not (or the CLI refuses
the text in the full conversion alone). Texts for which the ordinary file fails as well
are listed, with the reason, without failing the run.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

from ruamel.yaml import YAML

from check_loaded_compose import BASE_ENVIRONMENT, SKIPPED, find_loader


def block_texts(path):
    """(line, text, env, files) for each text of a file of `%%`-separated blocks."""
    with open(path, encoding="utf-8", newline="") as f:
        blocks = f.read().split("\n%%\n")
    texts, line = [], 1
    for block in blocks:
        texts.append((line, block, {}, {}))
        line += block.count("\n") + 2
    return texts


def case_texts(path):
    """(line, command, env, files) for each case of a tests/compose table."""
    with open(path, encoding="utf-8") as f:
        table = YAML().load(f)
    return [(case.lc.line + 1, case["command"], case.get("env") or {}, case.get("files") or {})
            for case in table["cases"]]


def readme_texts(path):
    """The README's examples: each ```sh block that is directly followed by a ```yaml block."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    pattern = re.compile(r"```sh\n((?:(?!```).)*)```\n\n```yaml\n", re.S)
    return [(text.count("\n", 0, m.start()) + 2, m.group(1), {}, {}) for m in pattern.finditer(text)]


def texts_of(path):
    if path.endswith(".yaml"):
        return case_texts(path)
    if path.endswith(".md"):
        return readme_texts(path)
    return block_texts(path)


def env_files_of(compose_text):
    """The relative env_file entries of a compose text."""
    try:
        loaded = YAML(typ="safe", pure=True).load(compose_text.decode("utf-8"))
    except Exception:  # the loader reports a broken file itself
        return []
    names = []
    for service in ((loaded or {}).get("services") or {}).values():
        for name in (service or {}).get("env_file") or []:
            if isinstance(name, str) and not os.path.isabs(name):
                names.append(name)
    return names


def convert_and_load(cli, load, text, env, files, options):
    """None when the CLI converts the text and the loader accepts the file, else why not."""
    converted = subprocess.run([cli] + options, input=text.encode(), capture_output=True,
                               env=BASE_ENVIRONMENT, check=False)
    if converted.returncode != 0:
        return f"the CLI exits {converted.returncode}: {converted.stderr.decode('utf-8', 'replace').strip()}"
    with tempfile.TemporaryDirectory(prefix="compose-full-") as directory:
        for name, content in files.items():
            with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
                f.write(content)
        # The env files next to the file, which the notices tell the user to put there.
        for name in env_files_of(converted.stdout):
            path = os.path.normpath(os.path.join(directory, name))
            if path.startswith(directory + os.sep) and not os.path.exists(path):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                open(path, "w", encoding="utf-8").close()
        compose_file = os.path.join(directory, "docker-compose.yml")
        with open(compose_file, "wb") as f:
            f.write(converted.stdout)
        environment = dict(BASE_ENVIRONMENT, **{key: str(value) for key, value in env.items()})
        _project, error = load(compose_file, environment)
    return error


def first_line(text):
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return lines[0][:90] if lines else "(blank)"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--composecheck", help="composecheck's path; without it, `docker compose` if it works")
    parser.add_argument("cli")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    load, loader = find_loader(arguments.composecheck)
    if load is None:
        print(f"skipped: {loader}")
        return SKIPPED
    print(f"loader: {loader}")
    cli = os.path.abspath(arguments.cli)

    texts = [(os.path.basename(path), line, text, env, files)
             for path in arguments.files for line, text, env, files in texts_of(path)]

    def check(item):
        _name, _line, text, env, files = item
        return [convert_and_load(cli, load, text, env, files, options) for options in ([], ["--all-options"])]

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        results = list(pool.map(check, texts))

    faults, notes = [], []
    for (name, line, text, _env, _files), (ordinary, full) in zip(texts, results):
        where = f"{name}:{line} ({first_line(text)})"
        if ordinary is None and full is not None:
            faults.append(f"FAIL {where}: the ordinary file loads, the full one does not:\n  {full}")
        elif ordinary is not None or full is not None:
            said = [f"  {mode}: {error}" for mode, error in (("ordinary", ordinary), ("full", full)) if error]
            notes.append(f"{where}:\n" + "\n".join(said))
    for fault in faults:
        print(fault)
    if notes:
        print("\nNot loaded in the ordinary conversion either (not counted):")
        print("\n".join(notes))
    both = sum(1 for ordinary, full in results if ordinary is None and full is None)
    print(f"\n{len(texts)} texts: both files load for {both}, {len(faults)} fail, {len(notes)} not counted")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
