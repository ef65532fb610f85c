#!/usr/bin/env python3
"""A virtual X display of one's own, whatever other X servers run.

A display number is taken only when no server holds it: neither a lock
file nor a socket in /tmp here, nor the abstract socket that X clients
try first, which a server in another file-system namespace (a container
with its own /tmp) may hold for the same number; Xvfb alone checks the
lock file, and a client would then reach that other server. Should
another Xvfb take the number first, the next one is tried. The server
does not reset when its last client leaves: a client that only sets a
property and goes (the accessibility bus launcher does) would otherwise
leave the next client to connect in the middle of a reset and be refused.

    own_display.py [Xvfb options...]
prints "NUMBER PID" once the server accepts clients and leaves it running
(end it by that process id). Imported, start(args, popen) does the same.
"""
import os
import random
import socket
import subprocess
import sys
import time


def held(number):
    """Whether any X server, here or in another namespace, holds the number."""
    if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
        return True
    return connects(f"\0/tmp/.X11-unix/X{number}")


def connects(address):
    with socket.socket(socket.AF_UNIX) as client:
        try:
            client.connect(address)
            return True
        except OSError:
            return False


def accepts_clients(number):
    return connects(f"\0/tmp/.X11-unix/X{number}") and connects(f"/tmp/.X11-unix/X{number}")


def start(args, popen=subprocess.Popen, seconds=10):
    """Starts Xvfb with `args` on a free number; (number, process)."""
    first = random.randrange(100, 900)
    for number in list(range(first, 1000)) + list(range(100, first)):
        if held(number):
            continue
        server = popen(["Xvfb", f":{number}", "-noreset"] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + seconds
        while server.poll() is None and time.monotonic() < deadline:
            if accepts_clients(number):
                return number, server
            time.sleep(0.05)
        if server.poll() is None:
            server.kill()
        server.wait()
    sys.exit("no X display number is free")


if __name__ == "__main__":
    display, process = start(sys.argv[1:], popen=lambda *a, **k: subprocess.Popen(*a, start_new_session=True, **k))
    print(display, process.pid, flush=True)
