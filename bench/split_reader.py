"""The shortest Python reading of a `docker run` text: splits it at blanks and keeps the
image, the ports, volumes and log options, each once, then writes a compose-like text.

    python3 split_reader.py < command.txt > compose.yml
"""

import sys

words = sys.stdin.read().split()
kept = {"-p": {}, "--publish": {}, "-v": {}, "--volume": {}, "--log-opt": {}}
with_value = set(kept) | {"-e", "--env", "--name", "--restart", "--network"}
i, image = (words.index("run") + 1 if "run" in words else 0), None
while i < len(words) and image is None:
    if words[i] == "--log-opt" and i + 1 < len(words):
        key, _, value = words[i + 1].partition("=")
        kept["--log-opt"][key] = value
        i += 2
    elif words[i] in with_value and i + 1 < len(words):
        kept.get(words[i], {})[words[i + 1]] = True
        i += 2
    elif words[i].startswith("-") or words[i] == "\\":
        i += 1
    else:
        image = words[i]
lines = ["services:", "  app:", f"    image: {image}", "    ports:"]
lines += [f"      - {port}" for port in {**kept["-p"], **kept["--publish"]}] + ["    volumes:"]
lines += [f"      - {volume}" for volume in {**kept["-v"], **kept["--volume"]}] + ["    logging:", "      options:"]
lines += [f"        {key}: {value}" for key, value in kept["--log-opt"].items()]
sys.stdout.write("\n".join(lines) + "\n")
