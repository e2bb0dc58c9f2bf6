"""The shortest Python reading of a `docker run` text: splits it at blanks and keeps the
image, the ports, volumes and log options, each once, then writes a compose-like text.

    python3 split_reader.py < command.txt > compose.yml
"""

import sys

VALUE_OPTIONS = {"-p", "--publish", "-v", "--volume", "--log-opt", "-e", "--env", "--name", "--restart"}


def main():
    words = sys.stdin.read().split()
    ports, volumes, log_options, image = {}, {}, {}, None
    i = words.index("run") + 1 if "run" in words else 0
    while i < len(words) and image is None:
        word = words[i]
        if word in VALUE_OPTIONS and i + 1 < len(words):
            value = words[i + 1]
            if word in ("-p", "--publish"):
                ports[value] = True
            elif word in ("-v", "--volume"):
                volumes[value] = True
            elif word == "--log-opt":
                key, _, setting = value.partition("=")
                log_options[key] = setting
            i += 2
        elif word.startswith("-") or word == "\\":
            i += 1
        else:
            image = word
    lines = ["services:", "  app:", f"    image: {image}", "    ports:"]
    lines += [f"      - {port}" for port in ports] + ["    volumes:"]
    lines += [f"      - {volume}" for volume in volumes] + ["    logging:", "      options:"]
    lines += [f"        {key}: {value}" for key, value in log_options.items()]
    sys.stdout.write("\n".join(lines) + "\n")


main()
