#!/usr/bin/env python3
"""Whole-process figures of the lumivane executable on the simulated backend.

Runs the release build if there is one, else the dev build, under a private X server (Xvfb), a private
session bus (dbus-run-session), its own runtime folder and a temporary support folder, and prints:

- the time from exec to the app being up: Xvfb has no system tray, so this is measured to the first
  "probed" or "launched" line in diagnostics.jsonl;
- resident memory once up, and in a second run 3 s after being up, once the panel has been opened
  (--open-menu opens it about 0.9 s after launch);
- in a third run, resident memory after the Settings window was opened (the URL lumivane://settings handed
  to the running app) and closed again (Escape, sent with xdotool when it is installed);
- the CPU time used over N idle seconds, panel closed (--idle N, 60 by default), counted from when
  start-up has settled: 3 s after being up and 2 s after the last diagnostics line;
- whether SIGTERM ends each run with status 0;
- then, side by side with the floor program (bench/floor: a tray icon with a menu, one Qt Quick view of a
  rectangle, the session-bus single instance and the software renderer, which is what any tray agent on
  Qt Quick pays), each figure as floor, lumivane and their ratio, median and range over --rounds rounds
  whose runs alternate which program goes first: resident memory once up; resident memory after the
  Settings window was opened on every pane and closed (the floor: at the same moment); exec to up (the
  first "launched" line; the floor: its first frame); exec to the first frame on a first launch (the
  welcome window); the shared libraries mapped once up and the relocations the dynamic linker did at
  start. Frames are seen in the renderer's own timing lines on the error output.

Figures are printed, never asserted.
Usage: bench/process_benchmark.py [--idle SECONDS] [--rounds N] [--binary PATH] [--floor PATH]
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import statistics
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INNER = "LUMIVANE_PROCESS_BENCHMARK_INNER"


def find_binary(given):
    if given:
        return given, "given"
    for preset in ("release", "dev"):
        path = os.path.join(ROOT, "build", preset, "src", "Lumivane", "lumivane")
        if os.access(path, os.X_OK):
            return path, preset
    sys.exit("no lumivane executable under build/release or build/dev; build one first")


def find_floor(given, binary):
    if given:
        return given
    # Beside the benchmarks of the build the executable comes from.
    build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(binary))))
    path = os.path.join(build, "bench", "floor", "floor_program")
    return path if os.access(path, os.X_OK) else None


def start_xvfb():
    read_end, write_end = os.pipe()
    # Without -noreset the server starts over each time its last client goes, and the next program
    # waits for it to load its keymap again.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0", "1920x1080x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    text = b""
    while not text.endswith(b"\n"):
        chunk = os.read(read_end, 64)
        if not chunk:
            break
        text += chunk
    os.close(read_end)
    if not text.strip():
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + text.decode().strip()


def first_up_line(path, offset=0):
    """The first "probed" or "launched" event in the diagnostics file past offset, if written yet."""
    try:
        with open(path, encoding="utf-8") as lines:
            lines.seek(offset)
            for line in lines:
                try:
                    event = json.loads(line)
                except ValueError:
                    continue
                if event.get("event") in ("probed", "launched"):
                    return event
    except FileNotFoundError:
        pass
    return None


def rss_kib(pid):
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
        # The command name may hold spaces: the fields after it start past the closing parenthesis.
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.monotonic()))


def wait_until_settled(support, up_moment):
    """Waits until 3 s after up_moment and 2 s after diagnostics.jsonl last grew, 20 s at most."""
    diagnostics = os.path.join(support, "diagnostics.jsonl")
    deadline = time.monotonic() + 20
    size, changed = -1, time.monotonic()
    while time.monotonic() < deadline:
        now = time.monotonic()
        current = os.path.getsize(diagnostics) if os.path.exists(diagnostics) else 0
        if current != size:
            size, changed = current, now
        if now >= up_moment + 3 and now >= changed + 2:
            return
        time.sleep(0.1)


def launch(binary, env, support, arguments):
    """Starts the app; returns it, when it started and its first "probed" or "launched" event and when."""
    diagnostics = os.path.join(support, "diagnostics.jsonl")
    started = time.monotonic()
    with open(os.path.join(support, "stderr.txt"), "wb") as errors:
        app = subprocess.Popen([binary] + arguments, env=env, stdout=subprocess.DEVNULL, stderr=errors)
    while time.monotonic() - started < 30 and app.poll() is None:
        up_event = first_up_line(diagnostics)
        if up_event:
            return app, started, up_event, time.monotonic() - started
        time.sleep(0.002)
    return app, started, None, None


def terminate(app, support):
    """SIGTERM, then whether the app ended with status 0 (its error output shown when not)."""
    app.send_signal(signal.SIGTERM)
    try:
        status = app.wait(timeout=10)
        print(f"  SIGTERM: exited with status {status}{'' if status == 0 else ' (expected 0)'}")
    except subprocess.TimeoutExpired:
        app.kill()
        app.wait()
        print("  SIGTERM: still running after 10 s, killed")
        status = None
    if status != 0:
        with open(os.path.join(support, "stderr.txt"), encoding="utf-8", errors="replace") as errors:
            print("  its last error output:\n" + "".join(errors.readlines()[-20:]))
    return status == 0


def run_once(binary, env, work, name, open_menu, idle):
    """One launch in a fresh support folder: without the panel, time to up, memory and idle CPU; with the
    panel (--open-menu opens it about 0.9 s after launch), memory once up and 3 s later."""
    support = os.path.join(work, name)
    os.makedirs(support)
    env = dict(env, LUMIVANE_SUPPORT_DIR=support)
    print(f"{name} run{' with --open-menu' if open_menu else ''}:")
    app, started, up_event, up_at = launch(binary, env, support, ["--open-menu"] if open_menu else [])
    try:
        if up_event is None:
            print(f"  the app never wrote a probed or launched line (exit status {app.poll()})")
            return False
        print(f"  exec to first \"{up_event['event']}\" line in diagnostics.jsonl (Xvfb has no system tray): "
              f"{up_at * 1000:.0f} ms (goal < 300 ms to the tray)")
        # Once up, and at 0.5 s at the earliest.
        sleep_until(started + 0.5)
        rss = rss_kib(app.pid)
        print(f"  resident memory once up: {rss / 1024:.1f} MiB at {time.monotonic() - started:.1f} s")
        if open_menu:
            sleep_until(started + max(3.0, up_at + 3.0))
            rss = rss_kib(app.pid)
            print(f"  resident memory after the panel opened: {rss / 1024:.1f} MiB at "
                  f"{time.monotonic() - started:.1f} s")
        if idle:
            wait_until_settled(support, started + up_at)
            cpu_before = cpu_seconds(app.pid)
            idle_start = time.monotonic()
            time.sleep(idle)
            cpu_used = cpu_seconds(app.pid) - cpu_before
            idle_span = time.monotonic() - idle_start
            print(f"  CPU time over {idle_span:.1f} idle seconds: {cpu_used * 1000:.0f} ms "
                  f"({cpu_used / idle_span * 100:.2f} % of one core)")
        ok = terminate(app, support)
        return ok
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()


def settings_windows(env):
    """The X windows titled as the Settings window."""
    found = subprocess.run(["xdotool", "search", "--name", "Settings$"], env=env, capture_output=True, text=True)
    return found.stdout.split()


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def run_settings(binary, env, work):
    """One launch: resident memory once up, with the Settings window open, and once it was closed."""
    support = os.path.join(work, "settings")
    os.makedirs(support)
    env = dict(env, LUMIVANE_SUPPORT_DIR=support)
    print("settings run:")
    if shutil.which("xdotool") is None:
        print("  skipped: xdotool is not installed, nothing can close the window")
        return True
    app, started, up_event, up_at = launch(binary, env, support, [])
    try:
        if up_event is None:
            print(f"  the app never wrote a probed or launched line (exit status {app.poll()})")
            return False
        sleep_until(started + max(1.0, up_at + 1.0))
        print(f"  resident memory once up: {rss_kib(app.pid) / 1024:.1f} MiB")
        # A second start hands the URL to the running app and ends.
        subprocess.run([binary, "lumivane://settings"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
        if not wait_for(lambda: settings_windows(env), 10):
            print("  the Settings window never showed")
            return terminate(app, support) and False
        time.sleep(2)
        print(f"  resident memory with the Settings window open: {rss_kib(app.pid) / 1024:.1f} MiB")
        window = settings_windows(env)[0]
        # No window manager: the window takes the focus from xdotool, and the first key after it may be
        # lost while the window becomes active, so Escape is pressed again until the window is gone.
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True, timeout=10)
        for _ in range(4):
            time.sleep(1)
            subprocess.run(["xdotool", "key", "Escape"], env=env, capture_output=True, timeout=10)
            if wait_for(lambda: not settings_windows(env), 1):
                break
        if not wait_for(lambda: not settings_windows(env), 10):
            print("  the Settings window did not close on Escape")
            return terminate(app, support) and False
        time.sleep(2)
        print(f"  resident memory after the Settings window was opened and closed: "
              f"{rss_kib(app.pid) / 1024:.1f} MiB (goal < 110 MB)")
        return terminate(app, support)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()

# The renderer's timing line, one per frame drawn.
FRAME_LOGGING = "qt.scenegraph.time.renderloop.debug=true"


def is_frame_line(line):
    return "rendered" in line and "frame" in line.lower()


class Started:
    """A program started with its error output read on a thread: when its first frame was drawn."""

    def __init__(self, command, env, support):
        self.support = support
        self.first_frame = None
        # What an earlier launch in the same folder wrote is not this one's.
        diagnostics = os.path.join(support, "diagnostics.jsonl")
        self.offset = os.path.getsize(diagnostics) if os.path.exists(diagnostics) else 0
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.errors = open(os.path.join(support, "stderr.txt"), "wb")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stderr:
            if self.first_frame is None and is_frame_line(line.decode(errors="replace")):
                self.first_frame = time.monotonic() - self.started
            self.errors.write(line)

    def wait_for(self, condition, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            found = condition()
            if found is not None:
                return found
            time.sleep(0.002)
        return None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=5)
        self.errors.close()


def mapped_libraries(pid):
    found = set()
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        for line in maps:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path):
                found.add(path)
    return len(found)


def relocations(command, env, support):
    """The relocations the dynamic linker did before main, from its own statistics."""
    env = dict(env, LD_DEBUG="statistics", LUMIVANE_SUPPORT_DIR=support)
    run = Started(command, env, support)
    count = None
    try:
        diagnostics = os.path.join(support, "diagnostics.jsonl")
        run.wait_for(lambda: True if run.first_frame or first_up_line(diagnostics, run.offset) else None, 20)
        # Let the linker's report reach the reader.
        time.sleep(0.5)
    finally:
        run.stop()
    with open(os.path.join(support, "stderr.txt"), encoding="utf-8", errors="replace") as errors:
        for line in errors:
            if "number of relocations:" in line:
                count = (count or 0) + int(line.split(":")[-1])
    return count


class Program:
    """How the comparison starts and reads one of the two programs."""

    def __init__(self, name, binary, settle):
        self.name = name
        self.binary = binary
        self.settle = settle

    def start(self, env, support, arguments=()):
        return Started([self.binary] + list(arguments), dict(env, LUMIVANE_SUPPORT_DIR=support), support)

    def up(self, run):
        """Seconds from exec to up: the first "launched" line, or the floor's first frame."""
        if self.name == "floor":
            return run.wait_for(lambda: run.first_frame)
        diagnostics = os.path.join(run.support, "diagnostics.jsonl")
        return run.wait_for(
            lambda: time.monotonic() - run.started if first_up_line(diagnostics, run.offset) else None)


def open_every_settings_pane(program, env):
    """Hands the application each pane's URL in turn, then closes the window; False when it did not."""
    panes = ["general", "displays", "sound", "keys", "presets", "schedules", "log", "about"]
    for pane in panes:
        subprocess.run([program.binary, f"lumivane://settings/{pane}"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
        if not wait_for(lambda: settings_windows(env), 10):
            return False
        time.sleep(1.0)
    window = settings_windows(env)[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, capture_output=True, timeout=10)
    for _ in range(6):
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Escape"], env=env, capture_output=True, timeout=10)
        if wait_for(lambda: not settings_windows(env), 1):
            return True
    return False


def one_round(program, env, work, tag, figures, with_settings):
    """A first launch (the welcome), then a launch in the same support folder: up, memory, Settings."""
    support = os.path.join(work, f"{program.name}-{tag}")
    os.makedirs(support)
    run_env = dict(env, QT_LOGGING_RULES=FRAME_LOGGING)
    first = program.start(run_env, support)
    try:
        frame = first.wait_for(lambda: first.first_frame)
        if frame is not None:
            figures["first launch: exec to first frame (ms)"].append(frame * 1000)
        # The first launch marks the welcome seen once up; it is left to settle before it ends.
        program.up(first)
        time.sleep(0.5)
    finally:
        first.stop()
    again = program.start(run_env, support)
    try:
        up = program.up(again)
        if up is None:
            print(f"  {program.name} {tag}: never up (exit status {again.process.poll()})")
            return
        figures["exec to up (ms)"].append(up * 1000)
        sleep_until(again.started + up + program.settle)
        once_up = rss_kib(again.process.pid) / 1024
        figures["resident memory once up (MiB)"].append(once_up)
        figures["shared libraries mapped once up"].append(mapped_libraries(again.process.pid))
        if not with_settings:
            return
        if program.name == "floor":
            # Nothing to open: the floor's memory at about the same moment.
            time.sleep(12)
        elif not open_every_settings_pane(program, dict(env, LUMIVANE_SUPPORT_DIR=support)):
            print(f"  {program.name} {tag}: the Settings window did not open and close")
            return
        time.sleep(2)
        after = rss_kib(again.process.pid) / 1024
        figures["resident memory after Settings opened on every pane and closed (MiB)"].append(after)
        figures["  the same, above once up (MiB)"].append(after - once_up)
    finally:
        again.stop()


def describe(values):
    if not values:
        return "-"
    return f"{statistics.median(values):.1f} ({min(values):.1f}-{max(values):.1f})"


def compare(binary, floor, env, work, rounds):
    print(f"\nside by side with the floor ({floor}), {rounds} rounds, runs alternated:")
    # Once up is 2 s after up: what the application makes in its first idle second after launch counts.
    programs = [Program("floor", floor, 2.0), Program("lumivane", binary, 2.0)]
    names = ["resident memory once up (MiB)",
             "resident memory after Settings opened on every pane and closed (MiB)",
             "  the same, above once up (MiB)",
             "exec to up (ms)", "first launch: exec to first frame (ms)", "shared libraries mapped once up"]
    figures = {program.name: {name: [] for name in names} for program in programs}
    with_settings = shutil.which("xdotool") is not None
    if not with_settings:
        print("  xdotool is not installed: nothing can close the Settings window, its figure is left out")
    for index in range(rounds):
        order = programs if index % 2 == 0 else list(reversed(programs))
        for program in order:
            one_round(program, env, work, f"round{index}", figures[program.name], with_settings)
    for program in programs:
        support = os.path.join(work, f"{program.name}-relocations")
        os.makedirs(support)
        # A launch after the first: no welcome, as in the figures above.
        shutil.copytree(os.path.join(work, f"{program.name}-round0"), support, dirs_exist_ok=True)
        count = relocations([program.binary], env, support)
        if count is not None:
            figures[program.name]["relocations at start"] = [count]
    rows = names + ["relocations at start"]
    width = max(len(name) for name in rows)
    print(f"  {'figure':<{width}}  {'floor':>20}  {'lumivane':>20}  {'ratio':>6}")
    for name in rows:
        floor_values = figures["floor"].get(name, [])
        own = figures["lumivane"].get(name, [])
        ratio = "-"
        if floor_values and own and statistics.median(floor_values) > 0 and not name.startswith(" "):
            ratio = f"{statistics.median(own) / statistics.median(floor_values):.2f}"
        print(f"  {name:<{width}}  {describe(floor_values):>20}  {describe(own):>20}  {ratio:>6}")
    print("  goals: once up <= 1.3x floor; after Settings within 2 MiB of once up; exec to up and to the "
          "first frame <= 1.5x floor")



def run(args):
    binary, which = find_binary(args.binary)
    print(f"executable: {binary} ({which} build{'' if which == 'release' else '; release figures are the ones that count'})")
    work = tempfile.mkdtemp(prefix="lumivane-process-bench-")
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    os.chmod(runtime, 0o700)
    server, display = start_xvfb()
    try:
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "LUMIVANE_PLATFORM": "simulated",
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "XDG_CACHE_HOME": os.path.join(work, "cache"),
            "XDG_DATA_HOME": os.path.join(work, "data"),
        })
        env.pop(INNER, None)
        if which != "release":
            # A sanitized build's exit status would carry the leak checker's verdict, not the app's own.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
            print("leak checking off for the run: the exit status is the app's own")
        first = run_once(binary, env, work, "first", open_menu=False, idle=args.idle)
        second = run_once(binary, env, work, "second", open_menu=True, idle=None)
        settings = run_settings(binary, env, work)
        floor = find_floor(args.floor, binary)
        if args.rounds > 0:
            if floor:
                compare(binary, floor, env, work, args.rounds)
            else:
                print("\nno floor_program beside the benchmarks (bench/floor): the comparison is left out")
        return 0 if first and second and settings else 1
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--idle", type=float, default=60, help="idle seconds to measure CPU time over")
    parser.add_argument("--binary", help="the executable to measure, instead of the one found under build/")
    parser.add_argument("--floor", help="the floor program, instead of the one built beside the benchmarks")
    parser.add_argument("--rounds", type=int, default=5, help="alternated rounds of the floor comparison")
    args = parser.parse_args()
    if os.environ.get(INNER) != "1":
        # A private session bus around the whole run; the app is then a direct child whose /proc we read.
        env = dict(os.environ, **{INNER: "1"})
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)]
                               + sys.argv[1:], env=env)
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
