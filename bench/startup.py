"""Start-up time and memory of the converter window against the floor window.

Runs under an X server of its own (scripts/bench starts Xvfb and passes DISPLAY). For
every round it starts each program in turn, alternating which goes first, and records:
  - the time from starting the process until its top-level window is mapped and the
    first drawing lands in it, both seen as X events: MapNotify from the root window's
    substructure, then DamageNotify from a DAMAGE object made on the window as soon as
    it is created (so no drawing can slip by);
  - its resident set size (VmRSS) one second after that first paint.
Prints one JSON object with the samples of each program.

  python3 startup.py --rounds 15 NAME=COMMAND NAME=COMMAND
"""

import argparse
import json
import os
import select
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage


def rss_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


class Watcher:
    def __init__(self):
        self.display = display.Display()
        if not self.display.has_extension("DAMAGE"):
            raise SystemExit("the X server has no DAMAGE extension")
        self.display.damage_query_version()
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def events(self, deadline):
        """Yields X events until the deadline."""
        while True:
            while self.display.pending_events():
                yield self.display.next_event()
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.display], [], [], left)

    def first_paint(self, command, env, timeout=30.0):
        """Starts command; returns (process, seconds to first paint of its mapped top-level)."""
        damaged = {}  # window id -> Damage object
        mapped = set()
        painted_before_map = set()
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for event in self.events(start + timeout):
            if event.type == X.CreateNotify and event.parent == self.root and not event.override:
                d = event.window.damage_create(damage.DamageReportNonEmpty)
                damaged[event.window.id] = d
                self.display.flush()
            elif event.type == X.MapNotify and event.window.id in damaged:
                mapped.add(event.window.id)
                if event.window.id in painted_before_map:
                    return process, time.monotonic() - start
            elif event.type == self.display.extension_event.DamageNotify:
                wid = event.drawable.id
                if wid in mapped:
                    return process, time.monotonic() - start
                if wid in damaged:
                    # Report the next change too: a window is not painted before it is mapped.
                    self.display.damage_subtract(event.damage, X.NONE, X.NONE)
                    painted_before_map.add(wid)
        process.kill()
        raise SystemExit(f"{command[0]}: no window was mapped and painted within {timeout} s")

    def forget_windows(self):
        self.display.sync()
        for _ in self.events(time.monotonic()):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--settle", type=float, default=1.0, help="seconds after first paint before RSS")
    parser.add_argument("programs", nargs="+", help="NAME=COMMAND")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]

    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    if "XDG_RUNTIME_DIR" not in env:
        env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="bench-runtime-")
    watcher = Watcher()
    samples = {name: {"first_paint_ms": [], "rss_kib": []} for name, _ in programs}
    for round_number in range(args.rounds):
        order = programs if round_number % 2 == 0 else list(reversed(programs))
        for name, command in order:
            process, seconds = watcher.first_paint(command.split(), env)
            time.sleep(args.settle)
            samples[name]["first_paint_ms"].append(seconds * 1000.0)
            samples[name]["rss_kib"].append(rss_kib(process.pid))
            process.terminate()
            process.wait()
            watcher.forget_windows()
        print(f"round {round_number + 1}/{args.rounds}", file=sys.stderr)
    json.dump(samples, sys.stdout)
    print()


if __name__ == "__main__":
    main()
