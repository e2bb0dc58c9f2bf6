"""Checks that the README's examples are what the CLI writes.

Each ```sh block of the README that is directly followed by a ```yaml block is an
example: the CLI must turn the command into exactly that file. Under the heading of the
full conversion, it runs with --all-options.

    check_readme_examples.py CLI README
"""

import re
import subprocess
import sys


def main() -> int:
    cli, readme = sys.argv[1], sys.argv[2]
    text = open(readme, encoding="utf-8").read()
    full_from = text.index("## Every option")
    # A block's text never holds ```, so one example never reaches into the next block.
    pattern = re.compile(r"```sh\n((?:(?!```).)*)```\n\n```yaml\n((?:(?!```).)*)```\n", re.S)
    checked = failed = 0
    for match in pattern.finditer(text):
        command, expected = match.group(1), match.group(2)
        args = [cli] + (["--all-options"] if match.start() > full_from else [])
        result = subprocess.run(args, input=command.encode(), capture_output=True)
        written = result.stdout.decode()
        checked += 1
        if result.returncode != 0 or written != expected:
            failed += 1
            print(f"README example at offset {match.start()} differs:\n--- README\n{expected}--- CLI\n{written}")
    print(f"{checked - failed} passed, {failed} failed")
    return 1 if failed or checked < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
