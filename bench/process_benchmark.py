#!/usr/bin/env python3
"""Whole-process figures of the lumivane executable on the simulated backend.

Runs the release build if there is one, else the dev build, under a private X server (Xvfb), a private
session bus (dbus-run-session), its own runtime folder and a temporary support folder, and prints:

- the time from exec to the app being up: Xvfb has no system tray, so this is measured to the first
  "probed" or "launched" line in diagnostics.jsonl;
- resident memory 0.5 s after exec and 3 s after it, once the panel has been opened (--open-menu
  opens it about 0.9 s after launch);
- the CPU time used over N idle seconds after that (--idle N, 60 by default);
- whether SIGTERM ends the process with status 0.

Figures are printed, never asserted. Usage: bench/process_benchmark.py [--idle SECONDS] [--binary PATH]
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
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


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1920x1080x24"],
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


def first_up_line(path):
    """The first "probed" or "launched" event in the diagnostics file, if written yet."""
    try:
        with open(path, encoding="utf-8") as lines:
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


def run(args):
    binary, which = find_binary(args.binary)
    print(f"executable: {binary} ({which} build{'' if which == 'release' else '; release figures are the ones that count'})")
    work = tempfile.mkdtemp(prefix="lumivane-process-bench-")
    support = os.path.join(work, "support")
    runtime = os.path.join(work, "runtime")
    os.makedirs(support)
    os.makedirs(runtime, mode=0o700)
    os.chmod(runtime, 0o700)
    server, display = start_xvfb()
    app = None
    try:
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "LUMIVANE_PLATFORM": "simulated",
            "LUMIVANE_SUPPORT_DIR": support,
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
        diagnostics = os.path.join(support, "diagnostics.jsonl")

        started = time.monotonic()
        errors_path = os.path.join(work, "stderr.txt")
        with open(errors_path, "wb") as errors:
            app = subprocess.Popen([binary, "--open-menu"], env=env, stdout=subprocess.DEVNULL, stderr=errors)
        up_event = None
        up_at = None
        while time.monotonic() - started < 30 and app.poll() is None:
            up_event = first_up_line(diagnostics)
            if up_event:
                up_at = time.monotonic() - started
                break
            time.sleep(0.002)
        if up_event is None:
            print(f"the app never wrote a probed or launched line (exit status {app.poll()})")
            return 1
        print(f"exec to first \"{up_event['event']}\" line in diagnostics.jsonl (Xvfb has no system tray): "
              f"{up_at * 1000:.0f} ms (goal < 300 ms to the tray)")

        # Read once up (at 0.5 s at the earliest), before the panel opens about 0.9 s after launch, and
        # 3 s after that, once it has been open a while.
        sleep_until(started + 0.5)
        rss_start = rss_kib(app.pid)
        start_at = time.monotonic() - started
        sleep_until(started + max(3.0, start_at + 3.0))
        rss_panel = rss_kib(app.pid)
        panel_at = time.monotonic() - started
        print(f"resident memory: {rss_start / 1024:.1f} MiB once up ({start_at:.1f} s), "
              f"{rss_panel / 1024:.1f} MiB after the panel opened ({panel_at:.1f} s)")

        cpu_before = cpu_seconds(app.pid)
        idle_start = time.monotonic()
        time.sleep(args.idle)
        cpu_used = cpu_seconds(app.pid) - cpu_before
        idle_span = time.monotonic() - idle_start
        print(f"CPU time over {idle_span:.1f} idle seconds: {cpu_used * 1000:.0f} ms "
              f"({cpu_used / idle_span * 100:.2f} % of one core)")

        app.send_signal(signal.SIGTERM)
        try:
            status = app.wait(timeout=10)
            print(f"SIGTERM: exited with status {status}{'' if status == 0 else ' (expected 0)'}")
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
            print("SIGTERM: still running after 10 s, killed")
            status = 1
        app = None
        if status != 0:
            with open(errors_path, encoding="utf-8", errors="replace") as errors:
                print("its last error output:\n" + "".join(errors.readlines()[-20:]))
        return 0 if status == 0 else 1
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--idle", type=float, default=60, help="idle seconds to measure CPU time over")
    parser.add_argument("--binary", help="the executable to measure, instead of the one found under build/")
    args = parser.parse_args()
    if os.environ.get(INNER) != "1":
        # A private session bus around the whole run; the app is then a direct child whose /proc we read.
        env = dict(os.environ, **{INNER: "1"})
        return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)]
                               + sys.argv[1:], env=env)
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
