"""Converts each case of a table with the CLI, loads the result with Docker Compose's own
loader and checks that the loaded project says what the command meant.

    check_loaded_compose.py [--composecheck PATH] CLI CASES.yaml...

The loader is composecheck when its path is given, else Docker Compose v2
(`docker compose config`) when `docker compose version` works. With neither, the script
prints why and exits 77, which ctest reports as skipped.

A case file holds `cases:` (and optionally `all_options:`, the default for its cases).
Each case has:
  name         what it pins
  command      the text given to the CLI on standard input
  all_options  run the CLI with --all-options (else the file's default)
  env          variables added to the loader's fixed environment
  files        files written next to docker-compose.yml (name: content)
  expect       a fragment of the loaded project: mappings match the keys they name,
               lists match item by item, null means absent, "{dir}" in a string is the
               directory of the compose file
  keys         like expect, down to lists of the keys a loaded mapping must have
  order        like keys, in the order the compose text writes them
  comments     service: the options a comment line in that service must name (a list
               item that is itself a list names spellings of which one must appear)
  uncommented  options no comment line may name
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from ruamel.yaml import YAML

BASE_ENVIRONMENT = {"PATH": "/usr/bin:/bin", "HOME": "/home/tester"}
SKIPPED = 77  # the tests' SKIP_RETURN_CODE
CYRILLIC = re.compile("[\u0400-\u04ff]")


def mismatches(expected, actual, path, directory):
    """The places where the loaded value differs from the expected fragment."""
    if expected is None:
        return [] if actual is None else [f"{path}: expected absent, got {json.dumps(actual)}"]
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            return [f"{path}: expected a mapping, got {json.dumps(actual)}"]
        found = []
        for key, value in expected.items():
            found += mismatches(value, actual.get(key), f"{path}.{key}" if path else str(key), directory)
        return found
    if isinstance(expected, list):
        if not isinstance(actual, list) or len(actual) != len(expected):
            return [f"{path}: expected {len(expected)} items, got {json.dumps(actual)}"]
        found = []
        for index, (item, loaded) in enumerate(zip(expected, actual)):
            found += mismatches(item, loaded, f"{path}[{index}]", directory)
        return found
    if isinstance(expected, str):
        expected = expected.replace("{dir}", directory)
    # Compare types too: Compose's "1" and 1 are different values.
    if json.dumps(expected) != json.dumps(actual):
        return [f"{path}: expected {json.dumps(expected)}, got {json.dumps(actual)}"]
    return []


def key_mismatches(expected, actual, path, ordered):
    """Compares the keys of mappings: `expected` nests like the document down to lists of
    keys, which must be the mapping's keys in that order, or in any order."""
    if isinstance(expected, list):
        written = list(actual) if isinstance(actual, dict) else None
        same = written == expected if ordered else written is not None and sorted(written) == sorted(expected)
        if same:
            return []
        what = "keys of" if not ordered else "keys, in the order the text writes them, of"
        return [f"{what} {path}: expected {expected}, got {written}"]
    found = []
    for key, value in expected.items():
        child = actual.get(key) if isinstance(actual, dict) else None
        found += key_mismatches(value, child, f"{path}.{key}" if path else str(key), ordered)
    return found


def names_option(line, option):
    """Whether a comment line names an option as a whole word (-P, not -Px or --P)."""
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", line) is not None


def service_comment_lines(text, service):
    """The comment lines inside one service's block of the compose text."""
    lines = text.splitlines()
    header = re.compile(r"^  ['\"]?" + re.escape(service) + r"['\"]?:\s*$")
    starts = [i for i, line in enumerate(lines) if header.match(line)]
    if not starts:
        return None
    comments = []
    for line in lines[starts[0] + 1 :]:
        stripped = line.lstrip(" ")
        if stripped.startswith("#"):
            comments.append(stripped)
        elif stripped and len(line) - len(stripped) <= 2:
            break
    return comments


def spellings_of(options):
    return {s for option in options for s in (option if isinstance(option, list) else [option])}


def comment_mismatches(case, text):
    found = []
    wanted = case.get("comments") or {}
    for service, options in wanted.items():
        comments = service_comment_lines(text, service)
        if comments is None:
            found.append(f"comments: no service {service!r} in the compose text")
            continue
        if comments and not any(CYRILLIC.search(line) for line in comments):
            found.append(f"comments of {service}: none is in Bulgarian")
        for option in options:
            spellings = option if isinstance(option, list) else [option]
            if not any(names_option(line, s) for line in comments for s in spellings):
                found.append(f"comments of {service}: none names {' or '.join(spellings)}")
        # An option of another service must not be named in this one's comment.
        others = {s for other, names in wanted.items() if other != service for s in spellings_of(names)}
        for option in sorted(others - spellings_of(options)):
            if any(names_option(line, option) for line in comments):
                found.append(f"comments of {service}: names {option}, which is another service's")
    all_comments = [line for line in text.splitlines() if line.lstrip(" ").startswith("#")]
    for option in case.get("uncommented") or []:
        if any(names_option(line, option) for line in all_comments):
            found.append(f"a comment names {option}, which needs none")
    return found


def composecheck_loader(composecheck):
    """Loads with composecheck, which prints OK and then the project; -no-dotenv keeps a
    .env next to the file out of the environment."""

    def load(compose_file, environment):
        loaded = subprocess.run(
            [composecheck, "-format", "json", "-no-dotenv", compose_file],
            capture_output=True,
            env=environment,
            cwd=os.path.dirname(compose_file),
            check=False,
        )
        output = loaded.stdout.decode("utf-8", "replace")
        if loaded.returncode != 0 or not output.startswith("OK\n"):
            error = loaded.stderr.decode("utf-8", "replace").strip()
            return None, f"composecheck exit {loaded.returncode}: {error}"
        return json.loads(output[len("OK\n") :]), None

    return load


def docker_compose_loader(docker):
    """Loads with `docker compose config`, which prints the project alone. An empty
    --env-file takes the place of the .env next to the file, which Compose would read."""
    # The fixed environment has its own HOME; the CLI plugins stay where the user has them.
    config = os.environ.get("DOCKER_CONFIG") or os.path.expanduser("~/.docker")

    def load(compose_file, environment):
        with tempfile.TemporaryDirectory(prefix="compose-env-") as empty:
            env_file = os.path.join(empty, "empty.env")
            open(env_file, "w", encoding="utf-8").close()
            loaded = subprocess.run(
                [docker, "compose", "-f", compose_file, "--env-file", env_file, "config", "--format", "json"],
                capture_output=True,
                env=dict(environment, DOCKER_CONFIG=config),
                cwd=os.path.dirname(compose_file),
                check=False,
            )
        if loaded.returncode != 0:
            error = loaded.stderr.decode("utf-8", "replace").strip()
            return None, f"docker compose config exit {loaded.returncode}: {error}"
        return json.loads(loaded.stdout), None

    return load


def find_loader(composecheck):
    """The loader to use and its name, or None and why there is none."""
    if composecheck:
        return composecheck_loader(os.path.abspath(composecheck)), f"composecheck ({composecheck})"
    docker = shutil.which("docker")
    if docker:
        version = subprocess.run([docker, "compose", "version"], capture_output=True, check=False)
        if version.returncode == 0:
            return docker_compose_loader(docker), version.stdout.decode("utf-8", "replace").strip()
    return None, (
        "no Compose loader: no --composecheck (scripts/test passes one when ../shared/composecheck"
        " is there) and `docker compose version` fails"
    )


def check_case(case, default_all_options, cli, load):
    """Returns the list of problems, and the texts to show when there are some."""
    arguments = [cli]
    if case.get("all_options", default_all_options):
        arguments.append("--all-options")
    converted = subprocess.run(
        arguments, input=case["command"].encode(), capture_output=True, env=BASE_ENVIRONMENT, check=False
    )
    text = converted.stdout.decode("utf-8", "replace")
    if converted.returncode != 0:
        return [f"CLI exit {converted.returncode}: {converted.stderr.decode('utf-8', 'replace').strip()}"], text

    with tempfile.TemporaryDirectory(prefix="compose-case-") as directory:
        directory = os.path.realpath(directory)
        for name, content in (case.get("files") or {}).items():
            with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
                f.write(content)
        compose_file = os.path.join(directory, "docker-compose.yml")
        with open(compose_file, "wb") as f:
            f.write(converted.stdout)
        environment = dict(BASE_ENVIRONMENT, **{k: str(v) for k, v in (case.get("env") or {}).items()})
        project, error = load(compose_file, environment)
        if error:
            return [error], text
        problems = mismatches(case.get("expect") or {}, project, "", directory)
        problems += key_mismatches(case.get("keys") or {}, project, "", ordered=False)
    # The loader sorts keys, so their order is read from the compose text itself.
    if case.get("order"):
        try:
            written = YAML(typ="safe", pure=True).load(text)
        except Exception as error:  # reported with the text, like any other failure
            problems.append(f"the text does not read as YAML 1.2: {error}")
        else:
            problems += key_mismatches(case["order"], written, "", ordered=True)
    problems += comment_mismatches(case, text)
    if problems:
        text += "--- loaded project:\n" + json.dumps(project, indent=2, ensure_ascii=False) + "\n"
    return problems, text


def main() -> int:
    parser = argparse.ArgumentParser(description="Checks what Compose's own loader makes of the CLI's files.")
    parser.add_argument("--composecheck", help="composecheck's path; without it, `docker compose` if it works")
    parser.add_argument("cli")
    parser.add_argument("case_files", nargs="+")
    arguments = parser.parse_args()
    load, loader = find_loader(arguments.composecheck)
    if load is None:
        print(f"skipped: {loader}")
        return SKIPPED
    print(f"loader: {loader}")
    cli = os.path.abspath(arguments.cli)  # the CLI runs in another directory
    yaml = YAML(typ="safe", pure=True)
    passed = failed = 0
    for case_file in arguments.case_files:
        with open(case_file, encoding="utf-8") as f:
            table = yaml.load(f)
        default_all_options = table.get("all_options", False)
        for case in table["cases"]:
            problems, text = check_case(case, default_all_options, cli, load)
            if not problems:
                print(f"ok {case['name']}")
                passed += 1
                continue
            failed += 1
            print(f"FAIL {case['name']}")
            for problem in problems:
                print(f"  {problem}")
            print("--- command:\n" + case["command"].rstrip("\n"))
            print("--- CLI output:\n" + text.rstrip("\n"))
            print("---")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
