"""Checks that the CLI's manual page and its --help tell the same story, and that groff
reads the page without a warning.

    check_man_page.py CLI MAN_PAGE

Every option that --help lists must have an entry in the page's OPTIONS section whose text
starts with the help's description, and the other way round; the same for the exit codes
under EXIT STATUS. A new option or exit code added to one and not the other fails here.
"""
import os
import re
import subprocess
import sys


def help_entries(help_text: str, heading: str) -> dict[str, str]:
    """Entries of one section of --help: '  -h, --help   text' -> {'-h, --help': 'text'}."""
    lines = help_text.split("\n")
    start = lines.index(heading) + 1
    entries = {}
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        name, text = re.split(r"\s{2,}", line.strip(), maxsplit=1)
        entries[name] = text
    return entries


def roff_text(line: str) -> str:
    """The text of one roff line: font macros join their arguments, escapes become text."""
    if match := re.match(r"^\.(?:B|I|BR|RB|BI|IB|IR|RI)\s+(.*)$", line):
        arguments = re.findall(r'"([^"]*)"|(\S+)', match.group(1))
        line = "".join(quoted or bare for quoted, bare in arguments)
    return line.replace("\\-", "-").replace("\\e", "\\")


def man_entries(page: str, section: str) -> dict[str, str]:
    """.TP entries of one section: the tag line's words -> the first paragraph's text."""
    body = page.split(f".SH {section}\n", 1)[1].split("\n.SH ", 1)[0]
    entries = {}
    for item in body.split(".TP\n")[1:]:
        tag, *text = [line for line in item.split("\n") if line and not line.startswith(".PP")]
        entries[roff_text(tag)] = " ".join(roff_text(line) for line in text)
    return entries


def compare(what: str, from_help: dict[str, str], from_page: dict[str, str]) -> list[str]:
    problems = []
    for name in from_help.keys() - from_page.keys():
        problems.append(f"{what} '{name}' is in --help but not in the manual page")
    for name in from_page.keys() - from_help.keys():
        problems.append(f"{what} '{name}' is in the manual page but not in --help")
    for name in from_help.keys() & from_page.keys():
        if not from_page[name].startswith(from_help[name]):
            problems.append(f"{what} '{name}': --help says '{from_help[name]}', "
                            f"the manual page says '{from_page[name]}'")
    return problems


def main() -> int:
    cli, man_page = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True).stdout
    with open(man_page, encoding="utf-8") as f:
        page = f.read()

    problems = compare("option", help_entries(help_text, "Options:"), man_entries(page, "OPTIONS"))
    problems += compare("exit status", help_entries(help_text, "Exit status:"),
                        man_entries(page, "EXIT STATUS"))

    lint = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z", man_page],
                          capture_output=True, text=True, env={**os.environ, "LC_ALL": "C.UTF-8"})
    problems += [f"groff: {line}" for line in lint.stderr.splitlines()]
    if lint.returncode != 0:
        problems.append(f"groff exited with {lint.returncode}")

    for problem in problems:
        print(problem)
    print(f"{len(problems)} problems" if problems else "the manual page matches --help")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
