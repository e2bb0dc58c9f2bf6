"""Converts each case of a table with the CLI, loads the result with Docker Compose's own
loader and checks that the loaded project says what the command meant.

    check_loaded_compose.py [--composecheck PATH] CLI CASES.yaml...

The loader is composecheck when its path is given, else Docker Compose v2
(`docker compose config`) when `docker compose version` works. With neither, the script
prints why and exits 77, which ctest reports as skipped.

A case file holds `cases:`, and optionally `modes:` or `all_options:`, the defaults for
its cases. Each case has:
  name         what it pins
  command      the text given to the CLI on standard input
  modes        the conversions to run: [ordinary] (without --all-options), [full] (with it)
               or both (else the file's modes, else all_options says which one)
  all_options  run the CLI with --all-options (else the file's default)
  env          variables added to the loader's fixed environment
  files        files written next to docker-compose.yml (name: content)
  fails        the CLI must refuse the text: exit 1, nothing on standard output, and each
               substring of this list on standard error; nothing else is checked then
  says         each substring of this list on standard error, in a notice or in the reason
               of a refusal (an empty list: anything at all); the CLI may then refuse the
               text (exit 1, nothing on standard output), and a file it writes is checked
               as usual
  expect       a fragment of the loaded project: mappings match the keys they name,
               lists match item by item, null means absent, "{dir}" in a string is the
               directory of the compose file
  keys         like expect, down to lists of the keys a loaded mapping must have
  order        like keys, in the order the compose text writes them
  comments     service: the options a comment line in that service must name (a list
               item that is itself a list names spellings of which one must appear)
  uncommented  options no comment line may name
fails, says, expect, keys, order, comments and uncommented apply to every mode of the case;
the same key with _ordinary or _full (expect_full, fails_ordinary, ...) adds checks for
that mode alone.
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

SKIPPED = 77  # the tests' SKIP_RETURN_CODE
BASE_ENVIRONMENT = {"PATH": "/usr/bin:/bin", "HOME": "/home/tester"}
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


def comment_mismatches(wanted, text):
    found = []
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
    return found


def uncommented_mismatches(options, text):
    all_comments = [line for line in text.splitlines() if line.lstrip(" ").startswith("#")]
    named = [option for option in options if any(names_option(line, option) for line in all_comments)]
    return [f"a comment names {option}, which needs none" for option in named]


MODES = {"ordinary": False, "full": True}
CHECKS = ("fails", "says", "expect", "keys", "order", "comments", "uncommented")
CASE_KEYS = {"name", "command", "modes", "all_options", "env", "files"}
CASE_KEYS |= {f"{check}{suffix}" for check in CHECKS for suffix in ("", "_ordinary", "_full")}


def modes_of(case, table):
    """The conversions a case runs, by name."""
    if "modes" in case or "modes" in table:
        return case.get("modes", table.get("modes"))
    return ["full" if case.get("all_options", table.get("all_options", False)) else "ordinary"]


def checks_for(case, mode):
    """Each check of one mode: the fragments that apply to every mode, then to this one."""
    return {check: [f for f in (case.get(check), case.get(f"{check}_{mode}")) if f is not None] for check in CHECKS}


def failure_mismatches(substrings, converted, error):
    """What differs from a refusal: exit 1, nothing on stdout, each substring on stderr."""
    found = []
    if converted.returncode != 1:
        found.append(f"expected the CLI to refuse the text (exit 1), got exit {converted.returncode}")
    if converted.stdout:
        found.append("expected nothing on standard output")
    for substring in substrings:
        if substring not in error:
            found.append(f"standard error lacks {substring!r}")
    return found


def said_mismatches(fragments, error):
    """The substrings of `says` missing from standard error; with an empty list, whether
    it says nothing at all."""
    if fragments and not any(fragments) and not error:
        return ["expected something on standard error, a notice or the reason of a refusal"]
    return [f"standard error lacks {s!r}" for fragment in fragments for s in fragment if s not in error]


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


def check_case(case, mode, cli, load):
    """Returns the list of problems, and the texts to show when there are some."""
    checks = checks_for(case, mode)
    arguments = [cli, "--all-options"] if MODES[mode] else [cli]
    converted = subprocess.run(
        arguments, input=case["command"].encode(), capture_output=True, env=BASE_ENVIRONMENT, check=False
    )
    text = converted.stdout.decode("utf-8", "replace")
    error = converted.stderr.decode("utf-8", "replace").strip()
    if checks["fails"]:
        substrings = [substring for fragment in checks["fails"] for substring in fragment]
        return failure_mismatches(substrings, converted, error), text + "--- standard error:\n" + error
    problems = said_mismatches(checks["says"], error)
    if checks["says"] and converted.returncode == 1 and not converted.stdout:
        return problems, "--- standard error:\n" + error
    if converted.returncode != 0:
        return [f"CLI exit {converted.returncode}: {error}"], text
    if problems:
        text += "--- standard error:\n" + error + "\n"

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
            return problems + [error], text
        for fragment in checks["expect"]:
            problems += mismatches(fragment, project, "", directory)
        for fragment in checks["keys"]:
            problems += key_mismatches(fragment, project, "", ordered=False)
    # The loader sorts keys, so their order is read from the compose text itself.
    if checks["order"]:
        try:
            written = YAML(typ="safe", pure=True).load(text)
        except Exception as error:  # reported with the text, like any other failure
            problems.append(f"the text does not read as YAML 1.2: {error}")
        else:
            for fragment in checks["order"]:
                problems += key_mismatches(fragment, written, "", ordered=True)
    for fragment in checks["comments"]:
        problems += comment_mismatches(fragment, text)
    for fragment in checks["uncommented"]:
        problems += uncommented_mismatches(fragment, text)
    if problems:
        text += "--- loaded project:\n" + json.dumps(project, indent=2, ensure_ascii=False) + "\n"
    return problems, text


def table_mistakes(case, modes):
    """Keys and modes a case may not have: a misspelt key would check nothing."""
    found = [f"unknown key {key!r}" for key in case if key not in CASE_KEYS]
    found += [f"unknown mode {mode!r}" for mode in modes if mode not in MODES]
    return found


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
        for case in table["cases"]:
            modes = modes_of(case, table)
            mistakes = table_mistakes(case, modes)
            for mode in modes:
                if mistakes:
                    problems, text = mistakes, ""
                else:
                    problems, text = check_case(case, mode, cli, load)
                if not problems:
                    print(f"ok {case['name']} [{mode}]")
                    passed += 1
                    continue
                failed += 1
                print(f"FAIL {case['name']} [{mode}]")
                for problem in problems:
                    print(f"  {problem}")
                print("--- command:\n" + case["command"].rstrip("\n"))
                print("--- CLI output:\n" + text.rstrip("\n"))
                print("---")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
