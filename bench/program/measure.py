#!/usr/bin/env python3
"""The running program measured as a user runs it, each figure against its reference in one run.

Starts the built program (with its demo receiver) on an X server of its own (Xvfb), drives it
with taps and keys through the XTEST extension, and reads the process's threads from /proc:

  (a) CPU per replayed report, replaying the demo flight at "max" on the HSI and on the map
      with the demo chart, against the tick of the panel's bench (bench_replay,
      PanelTickHsiAndMapShown) measured in the same run, and against that tick with the
      display painted every fourth tick (PanelTickHsiAndMapShownPainted/paintEvery:4) where
      the bench has it;
  (b) idle wake-ups a second on the HSI and on the map with the demo receiver, against the
      budget of 12 (the 100 ms port timer's 10, everything else 2), thread by thread;
  (c) the map's cost per fix with a track of 1 000 000 points at View all, against 1 ms.

Usage: bench/program/measure.py [--build DIR] [--program FILE] [--display :N] [--seconds S]
                                [--shots FOLDER] [--env NAME=VALUE]
A measurement, not a test: nothing fails on a figure. Needs Xvfb, libX11 and libXtst.
"""

import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xinput  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DEMO_TRACE = os.path.join(ROOT, "data", "demo", "demo-flight.nmea")

# Where the controls are on the 240 x 320 display at zoom 1 [px].
MAIN_MAP = (52, 62)
MAIN_HSI = (160, 62)
MAIN_SETUP = (112, 198)
SETUP_SIM = (33, 55)
SIM_LOAD = (50, 104)
SIM_SPEED = (155, 120)
SIM_START = (50, 153)
SETUP_MAIN = (110, 265)
CHOOSER_NAME = (140, 280)
HSI_READOUT = (30, 20)  # a readout: back to the main menu
MAP_TRK_MENU = (47, 308)
MAP_RETURN = (199, 308)

WAKE_BUDGET = 12.0  # a second, on the HSI with the demo receiver
FIX_AIM_MS = 1.0
REPLAY_AIM = 1.5
REPLAY_PERIOD_S = 0.010  # timer 152 at "max": one report a tick
PAINTED_TICK = "PanelTickHsiAndMapShownPainted/paintEvery:4"


class Threads:
    """The threads of a process as /proc shows them."""

    def __init__(self, pid):
        self.pid = pid

    def snapshot(self):
        """{tid: (name, cpu ns, voluntary switches, timeslices)} of the live threads."""
        threads = {}
        base = f"/proc/{self.pid}/task"
        for tid in os.listdir(base):
            try:
                with open(f"{base}/{tid}/comm") as f:
                    name = f.read().strip()
                with open(f"{base}/{tid}/schedstat") as f:
                    run_ns, _, slices = (int(v) for v in f.read().split()[:3])
                voluntary = 0
                with open(f"{base}/{tid}/status") as f:
                    for line in f:
                        if line.startswith("voluntary_ctxt_switches"):
                            voluntary = int(line.split()[1])
                threads[tid] = (name, run_ns, voluntary, slices)
            except (OSError, ValueError):
                pass  # the thread ended meanwhile
        return threads

    def cpu_ns(self):
        return sum(t[1] for t in self.snapshot().values())


def wakeups(threads, seconds):
    """Wake-ups a second (voluntary switches: each is a sleep that something ended), by thread,
    and the CPU share over `seconds`."""
    before = threads.snapshot()
    start = time.monotonic()
    time.sleep(seconds)
    after = threads.snapshot()
    elapsed = time.monotonic() - start
    rows = []
    cpu = 0
    for tid, (name, run_ns, voluntary, _) in after.items():
        was = before.get(tid, (name, 0, 0, 0))
        cpu += run_ns - was[1]
        rows.append((name, tid, (voluntary - was[2]) / elapsed))
    rows.sort(key=lambda r: -r[2])
    total = sum(r[2] for r in rows)
    return total, rows, cpu / elapsed / 1e9


class Program:
    def __init__(self, program, display, folder, shots, extra_env):
        self.display = display
        self.shots = shots
        self.settings = os.path.join(folder, "settings.ini")
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        env.update(extra_env)
        self.log = open(os.path.join(folder, "program.log"), "w")
        self.process = subprocess.Popen([program, "--demo", "--zoom", "1", "--settings",
                                         self.settings], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.threads = Threads(self.process.pid)
        self.x = xinput.Display(display)
        time.sleep(3)
        if self.process.poll() is not None:
            self.log.close()
            with open(self.log.name) as f:
                raise RuntimeError("the program ended at once:\n" + f.read())

    def shot(self, name):
        """A picture of the display into the --shots folder, to see that the steps worked."""
        if self.shots is None:
            return
        dump = subprocess.run(["xwd", "-root", "-display", self.display], capture_output=True)
        if dump.returncode == 0:
            import xwdpng
            with open(os.path.join(self.shots, name + ".png"), "wb") as f:
                f.write(xwdpng.convert(dump.stdout))

    def tap(self, at, pause=0.8):
        self.x.tap(*at)
        time.sleep(pause)

    def type(self, text):
        names = {"/": "slash", ".": "period", "-": "minus"}
        for c in text:
            self.x.key(names.get(c, c))
            time.sleep(0.01)

    def key(self, name, pause=0.3):
        self.x.key(name)
        time.sleep(pause)

    def choose_file(self, path):
        """In the open chooser now up: the path typed into its name field (what it proposed
        replaced), then OK."""
        self.tap(CHOOSER_NAME, 0.3)
        self.x.chord("Control_L", "a")
        time.sleep(0.1)
        self.key("BackSpace", 0.1)
        self.type(path)
        self.key("Return", 1.0)

    def stop(self):
        self.x.close()
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def panel_tick_ms(build, name="PanelTickHsiAndMapShown"):
    bench = os.path.join(build, "bench", "gps", "bench_replay")
    out = subprocess.run([bench, f"--benchmark_filter=^{name}$",
                          "--benchmark_repetitions=3", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    if not out.strip():
        return None  # no benchmark of that name (an older bench)
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}
    times = sorted(b["cpu_time"] * factor[b["time_unit"]] for b in runs)
    return times[len(times) // 2] if times else None  # None: a bench without that variant


def replay_cpu_per_report(p, screen_button, trace, reports, idle_cpu_share):
    """Starts the loaded replay at "max", goes to the screen, and takes the process's CPU until
    the replay has ended (the CPU rate back at idle), less the idle rate meanwhile."""
    p.tap(MAIN_SETUP)
    if trace is not None:
        # The setup screen keeps its panel open from one visit to the next: SIM once only.
        p.tap(SETUP_SIM)
        p.tap(SIM_LOAD, 1.0)
        p.choose_file(trace)
        p.tap(SIM_SPEED, 0.5)
        p.key("End", 0.2)
        p.key("Return", 0.5)
    start_cpu = p.threads.cpu_ns()
    start = time.monotonic()
    p.x.tap(*SIM_START)
    time.sleep(0.3)
    p.x.tap(*SETUP_MAIN)
    time.sleep(0.3)
    p.x.tap(*screen_button)
    time.sleep(1.0)
    p.shot("replay-" + ("hsi" if screen_button == MAIN_HSI else "map"))
    # Done when a second passes at no more than twice the idle rate plus 2 % of a core, once
    # the replay's length at the timer's period is over: a cheap replay may take less than
    # that rate while it runs (at 25 frames a second the map took under 2 %).
    shortest = 3 + reports * REPLAY_PERIOD_S
    last = p.threads.cpu_ns()
    while time.monotonic() - start < 120 + shortest:
        time.sleep(1.0)
        now = p.threads.cpu_ns()
        if (now - last) / 1e9 < 2 * idle_cpu_share + 0.02 and time.monotonic() - start > shortest:
            break
        last = now
    elapsed = time.monotonic() - start
    spent = (p.threads.cpu_ns() - start_cpu) / 1e9 - idle_cpu_share * elapsed
    return spent / reports * 1e3, elapsed


def write_track(path, points):
    """A track of `points` points over the demo chart (about 48.30 N 10.45 E): a slow random
    walk kept inside the sheet, as a long recording wanders."""
    rng = random.Random(1)
    lat, lon = 48.31, 10.46
    with open(path, "wb") as f:
        chunk = []
        for _ in range(points):
            lat = min(48.335, max(48.285, lat + rng.uniform(-2e-4, 2e-4)))
            lon = min(10.50, max(10.42, lon + rng.uniform(-3e-4, 3e-4)))
            chunk.append(struct.pack("<dd", 90.0 - lat, -lon))
            if len(chunk) == 65536:
                f.write(b"".join(chunk))
                chunk = []
        f.write(b"".join(chunk))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--program", help="the program (default BUILD/app/marvenna)")
    parser.add_argument("--display", default=":97", help="the Xvfb display to start")
    parser.add_argument("--seconds", type=float, default=10.0, help="each idle window")
    parser.add_argument("--copies", type=int, default=3, help="demo flights in the replay")
    parser.add_argument("--points", type=int, default=1_000_000, help="track points")
    parser.add_argument("--shots", help="a folder for pictures of the display at each step")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the program (e.g. Qt's settings)")
    args = parser.parse_args()
    program = args.program or os.path.join(args.build, "app", "marvenna")
    if shutil.which("Xvfb") is None:
        sys.exit("measure: Xvfb is needed")

    folder = tempfile.mkdtemp(prefix="mvbench")
    # Typed into the chooser: lower-case letters, digits, '/', '.' and '-' only.
    typed = os.path.join("/tmp", f"mvbench{os.getpid()}")
    os.makedirs(typed, exist_ok=True)
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "240x320x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    p = None
    try:
        tick = panel_tick_ms(args.build)
        print(f"panel bench tick (PanelTickHsiAndMapShown): {tick:.3f} ms")
        # The tick with the display's paint every fourth tick (25 frames a second at "max").
        painted = panel_tick_ms(args.build, PAINTED_TICK)
        if painted is not None:
            print(f"panel bench tick painted every fourth ({PAINTED_TICK}): {painted:.3f} ms")

        with open(DEMO_TRACE, "rb") as f:
            flight = f.read()
        trace = os.path.join(typed, "flight.trc")
        with open(trace, "wb") as f:
            f.write(flight * args.copies)
        reports = flight.count(b"$GPRMC") * args.copies
        track = os.path.join(typed, "long.trk")
        write_track(track, args.points)

        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
        extra_env = dict(item.split("=", 1) for item in args.env)
        p = Program(program, args.display, folder, args.shots, extra_env)

        # (b) idle wake-ups
        idle = {}
        for screen, button in (("HSI", MAIN_HSI), ("map", MAIN_MAP)):
            p.tap(button, 3.0)
            p.shot("idle-" + screen.lower())
            total, rows, cpu = wakeups(p.threads, args.seconds)
            idle[screen] = cpu
            print(f"\nidle on the {screen} with the demo receiver: {total:.1f} wake-ups/s "
                  f"({total / WAKE_BUDGET:.2f} x the budget of {WAKE_BUDGET:.0f}), "
                  f"CPU {cpu * 100:.2f} % of a core")
            for name, tid, rate in rows:
                if rate >= 0.05:
                    print(f"    {name:<18} {rate:5.1f}/s")
            p.tap(HSI_READOUT if screen == "HSI" else MAP_RETURN, 1.0)

        # (a) CPU per replayed report at "max"
        print()
        first = True
        for screen, button in (("HSI", MAIN_HSI), ("map", MAIN_MAP)):
            per_report, elapsed = replay_cpu_per_report(
                p, button, trace if first else None, reports, idle[screen])
            first = False
            print(f"replay at max on the {screen}: {per_report:.3f} ms CPU a report "
                  f"({reports} reports in {elapsed:.1f} s), {per_report / tick:.2f} x the "
                  f"panel bench's tick (aim {REPLAY_AIM})"
                  + (f", {per_report / painted:.2f} x the painted tick" if painted else ""))
            p.tap(HSI_READOUT if screen == "HSI" else MAP_RETURN, 1.0)

        # (c) the map with a long track at View all
        p.tap(MAIN_MAP, 2.0)
        p.tap(MAP_TRK_MENU, 0.5)
        p.key("Down", 0.1)
        p.key("Return", 1.0)
        p.choose_file(track)
        time.sleep(3.0)
        p.tap(MAP_TRK_MENU, 0.5)
        for _ in range(3):
            p.key("Down", 0.1)
        p.key("Return", 3.0)
        p.shot("track-view-all")
        _, _, cpu = wakeups(p.threads, args.seconds)
        per_fix = (cpu - idle["map"]) * 1e3  # one fix a second
        print(f"\nmap with {args.points} track points at View all: {per_fix:.2f} ms CPU a "
              f"fix beyond the map without the track ({cpu * 1e3:.2f} ms a second in all), "
              f"{per_fix / FIX_AIM_MS:.2f} x the aim of {FIX_AIM_MS} ms")
    finally:
        if p is not None:
            p.stop()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(typed, ignore_errors=True)
        if args.shots and os.path.exists(os.path.join(folder, "program.log")):
            shutil.copy(os.path.join(folder, "program.log"), args.shots)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
