#!/usr/bin/env python3
"""What a screen reader hears of the three windows on Linux.

Starts a virtual X display, a D-Bus session bus and the AT-SPI registry of
its own, shows the main window (a file dropped on it), the save dialog and
the progress window with show_forms, and reads every control's role and
name (and the bar's value) through AT-SPI, as Orca does. Everything it
started is ended by its process id.

    screen_reader_test.py SHOW_FORMS
Exit 77 (skipped) when Xvfb or AT-SPI is missing, unless CI=true.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"

# Each window's children as AT-SPI gives them: (role, name); the path of
# the dropped file stands for itself. Bevels are not there at all.
DROPPED = object()
EXPECTED = {
    "Velmora": [
        ("label", DROPPED),
        ("list", "Streams"),
        ("check box", "Use FindXXXStreamW API"),
        ("push button", "Make test datafile"),
        ("status bar", "ok!"),
    ],
    "Save alternate data stream": [
        ("label", "ADSName"),
        ("label", "savename"),
        ("label", "savefolder"),
        ("text", "savename"),
        ("text", "savefolder"),
        ("push button", "Folder"),
        ("push button", "Save"),
        ("push button", "Cancel"),
    ],
    "Save....": [
        ("label", "0%"),
        ("label", "100%"),
        ("progress bar", "Progress"),
        ("push button", "Cancel"),
    ],
}


def skip(reason):
    if os.environ.get("CI") == "true":
        sys.exit("cannot run: " + reason)
    print("skipped: " + reason)
    sys.exit(77)


class Processes:
    """What the test started, ended by process id, last first."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.started.append(process)
        return process

    def end(self):
        for process in reversed(self.started):
            # What a bus started for itself (the launcher's own bus, the
            # services it activated) goes first.
            for pid in reversed(descendants(process.pid)):
                try:
                    os.kill(pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def descendants(pid):
    """The process ids of pid's children, theirs, and so on."""
    found = []
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    for child in map(int, children):
        found.append(child)
        found += descendants(child)
    return found


def start_display(processes):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
    import own_display

    number, _ = own_display.start(["-screen", "0", "1024x768x24", "-nolisten", "tcp"], popen=processes.start)
    return ":" + str(number)


def start_session_bus(processes, env):
    bus = processes.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    address = bus.stdout.readline().strip()
    if not address:
        sys.exit("the D-Bus session bus did not start")
    return address


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    sys.exit("timed out waiting for " + what)


def application_of(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def name_of(accessible):
    return accessible.name or ""


def check_window(window, dropped):
    failures = []
    expected = [(role, dropped if name is DROPPED else name) for role, name in EXPECTED[window.name]]
    seen = [(child.getRoleName(), name_of(child)) for child in window]
    if seen != expected:
        failures.append(f"{window.name!r}: read {seen}, expected {expected}")
    if window.getRoleName() != "dialog":
        failures.append(f"{window.name!r} is a {window.getRoleName()!r}, not a dialog")
    for child in window:
        if child.getRoleName() == "progress bar":
            value = child.queryValue()
            if (value.currentValue, value.minimumValue, value.maximumValue) != (0, 0, 100):
                failures.append(f"the bar's value {value.currentValue} of {value.minimumValue}..{value.maximumValue}")
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    show_forms = sys.argv[1]
    for program in ("Xvfb", "dbus-daemon", LAUNCHER, REGISTRY):
        if not shutil.which(program):
            skip(program + " is missing (scripts/deps.sh installs it)")
    try:
        import gi  # noqa: F401  (pyatspi needs it)
        import pyatspi  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is missing (scripts/deps.sh installs it)")

    processes = Processes()
    try:
        with tempfile.TemporaryDirectory(prefix="velmora-a11y-") as home:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": home,
                   "LANG": "C.UTF-8"}
            env["DISPLAY"] = start_display(processes)
            env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(processes, env)
            processes.start([LAUNCHER, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
            processes.start([REGISTRY], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The reader here is this process: pyatspi finds the buses
            # through what it inherits.
            os.environ.update(env)
            import pyatspi

            dropped = os.path.abspath(__file__)
            app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = processes.start([show_forms, dropped], env=app_env, stdout=subprocess.PIPE, text=True)
            if program.stdout.readline().strip() != "shown":
                sys.exit("show_forms did not show its windows")
            application = None

            def found():
                nonlocal application
                application = application_of(pyatspi, program.pid)
                return application is not None and application.childCount >= len(EXPECTED)

            wait_for(found, 30, "the program on the accessibility bus")
            windows = {window.name: window for window in application}
            if sorted(windows) != sorted(EXPECTED):
                sys.exit(f"windows read: {sorted(windows)}, expected {sorted(EXPECTED)}")
            failures = []
            for name in EXPECTED:
                failures += check_window(windows[name], dropped)
            for failure in failures:
                print("FAILED: " + failure)
            if failures:
                sys.exit(1)
            print("every control of the three windows has its role and name")
    finally:
        processes.end()


if __name__ == "__main__":
    main()
