"""Converts realistic docker run commands with the CLI, in the ordinary and the full
conversion, and checks each result against Compose's own JSON schema, loaded with a
YAML 1.2 loader (ruamel.yaml)."""

import json
import re
import subprocess
import sys

import jsonschema
from ruamel.yaml import YAML

PROJECT_NAME = re.compile(r"^[a-z0-9][a-z0-9_-]*$")


def main() -> int:
    cli, schema_path, commands_path = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft7Validator(json.load(f))
    with open(commands_path, encoding="utf-8") as f:
        commands = [block.strip("\n") for block in f.read().split("\n%%\n") if block.strip()]

    yaml = YAML(typ="safe", pure=True)  # YAML 1.2 unless the document says otherwise
    failures = 0
    runs = [(command, options) for command in commands for options in ([], ["--all-options"])]
    for command, options in runs:
        title = " ".join(options + [command.splitlines()[0][:80]])
        result = subprocess.run([cli] + options, input=command.encode(), capture_output=True, check=False)
        if result.returncode != 0:
            print(f"FAIL {title!r}: exit {result.returncode}: {result.stderr.decode()}")
            failures += 1
            continue
        text = result.stdout.decode("utf-8")
        try:
            document = yaml.load(text)
            validator.validate(document)
            name = document["name"]
            if not PROJECT_NAME.match(name):
                raise ValueError(f"project name {name!r} does not match {PROJECT_NAME.pattern}")
            if not options and len(document["services"]) != 1:
                raise ValueError("not exactly one service")
        except Exception as error:  # any failure is reported with the text that caused it
            print(f"FAIL {title!r}: {error}\n{text}")
            failures += 1
            continue
        print(f"ok {title!r}")

    print(f"{len(runs) - failures} passed, {failures} failed")
    return 1 if failures or not commands else 0


if __name__ == "__main__":
    sys.exit(main())
