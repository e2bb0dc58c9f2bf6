"""A straightforward Python reading of a `docker run` text, what the CLI's speed is
compared with: joins the line continuations, splits the text into words with simple
quoting, collects the image, the ports, volumes, log options and environment variables,
each once in the order of its first appearance, and writes a compose-like YAML text.

    python3 reference_reader.py < command.txt > compose.yml

Standard library only. It knows just enough options to find the image; anything else of
the command is left out.
"""

import json
import re
import sys

# A word: runs of plain characters, backslash escapes, '...' and "..." strings.
WORD = re.compile(r"""(?:[^\s'"\\]+|\\.|'[^']*'|"(?:[^"\\]|\\.)*")+""")
QUOTED = re.compile(r"""'([^']*)'|"((?:[^"\\]|\\.)*)"|\\(.)""")
ESCAPED = re.compile(r"\\(.)")

# Options whose value follows them (as the next word or after "="); the others are flags.
VALUE_OPTIONS = {
    "-p", "--publish", "-v", "--volume", "-e", "--env", "--log-opt", "--log-driver",
    "--name", "--restart", "--network", "--net", "-w", "--workdir", "-u", "--user",
    "-h", "--hostname", "-l", "--label", "--env-file", "--entrypoint", "-m", "--memory",
    "--cpus", "--device", "--cap-add", "--cap-drop", "--add-host", "--dns", "--mount",
    "--expose", "--platform", "--pull", "--stop-signal", "--tmpfs", "--ulimit",
    "--shm-size", "--health-cmd", "--health-interval", "--health-timeout",
    "--health-retries", "--health-start-period",
}


def unquote_part(match):
    single, double, escaped = match.groups()
    if single is not None:
        return single
    if double is not None:
        return ESCAPED.sub(r"\1", double)
    return escaped


def unquote(word):
    if "'" in word or '"' in word or "\\" in word:
        return QUOTED.sub(unquote_part, word)
    return word


def read_command(text):
    """The image and the collected values of the first `docker run` in the text."""
    text = text.replace("\\\r\n", " ").replace("\\\n", " ")
    words = [unquote(word) for word in WORD.findall(text)]
    image = None
    ports, volumes, log_options, environment = {}, {}, {}, {}
    i = words.index("run") + 1 if "run" in words else 0
    while i < len(words):
        word = words[i]
        i += 1
        if not word.startswith("-") or word == "-":
            image = word
            break
        if word.startswith("--") and "=" in word:
            option, value = word.split("=", 1)
        elif word in VALUE_OPTIONS and i < len(words):
            option, value = word, words[i]
            i += 1
        else:
            continue
        if option in ("-p", "--publish"):
            ports[value] = True
        elif option in ("-v", "--volume"):
            volumes[value] = True
        elif option == "--log-opt":
            key, _, setting = value.partition("=")
            log_options.setdefault(key, setting)
        elif option in ("-e", "--env"):
            key, _, setting = value.partition("=")
            environment.setdefault(key, setting)
    return image, ports, volumes, log_options, environment


def quoted(text):
    """A YAML double-quoted scalar (JSON's string form is one)."""
    return json.dumps(text, ensure_ascii=False)


def compose_text(image, ports, volumes, log_options, environment):
    lines = ["services:", "  app:"]
    if image:
        lines.append(f"    image: {quoted(image)}")
    if ports:
        lines.append("    ports:")
        lines.extend(f"      - {quoted(port)}" for port in ports)
    if volumes:
        lines.append("    volumes:")
        lines.extend(f"      - {quoted(volume)}" for volume in volumes)
    if environment:
        lines.append("    environment:")
        lines.extend(f"      {quoted(key)}: {quoted(value)}" for key, value in environment.items())
    if log_options:
        lines.extend(["    logging:", "      options:"])
        lines.extend(f"        {quoted(key)}: {quoted(value)}" for key, value in log_options.items())
    return "\n".join(lines) + "\n"


def main():
    text = sys.stdin.read()
    sys.stdout.write(compose_text(*read_command(text)))


if __name__ == "__main__":
    main()
