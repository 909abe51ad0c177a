#!/usr/bin/python3
"""A program's first start under a file-size limit, on a virtual X display.

    first_start_file_size_limit.py PROGRAM TITLE

PROGRAM (an analysis edition) starts with a fresh home and registry whose
"ProgramDir" names an empty folder, which the start fills from the shipped
files beside PROGRAM. Under a limit smaller than the largest shipped file,
with SIGXFSZ at its default (as a shell under `ulimit -f` leaves it), the
start must stop the fill at that file, leave no temporary and go on to its
message box over the main window (titled TITLE): the program's own start
keeps the signal from ending it. The next start, without the limit, fills
the folder. Ends with 77 (skipped) without Xvfb or python3-xlib. The
backstop only bounds a program that hangs; nothing is judged by speed.
"""
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile

try:
    from Xlib import X, Xatom, display, error
except ImportError:
    print("skipped: python3-xlib is not installed")
    sys.exit(77)

BACKSTOP_SECONDS = 600


def fail(text):
    print(text, flush=True)
    sys.exit(1)


def start_xvfb(work):
    """A virtual X display of our own: the Xvfb process and its name."""
    if shutil.which("Xvfb") is None:
        print("skipped: Xvfb is not installed")
        sys.exit(77)
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
        pass_fds=[write], stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write)
    # Xvfb writes its display number once it takes connections.
    with os.fdopen(read) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        fail("Xvfb did not start")
    return server, ":" + number


def shipped_files(folder):
    """The shipped files beside the program, by path inside the folder, with their sizes."""
    with open(os.path.join(folder, ".shipped-files")) as listed:
        names = [line.rstrip("\n") for line in listed]
    return {n: os.path.getsize(os.path.join(folder, n))
            for n in names if os.path.isfile(os.path.join(folder, n))}


def temporaries(folder):
    """The writer's temporaries (".<name>.<pid>-<n>.tmp") under `folder`."""
    return [os.path.join(d, f) for d, _, files in os.walk(folder)
            for f in files if f.startswith(".") and f.endswith(".tmp")]


def start(program, environment, d, windows_wanted, limit=None):
    """Starts `program` and waits until it has mapped `windows_wanted`
    top-level windows; it is then killed. The windows' titles, or None with
    the status when the program ended first."""
    root = d.screen().root
    net_wm_pid = d.intern_atom("_NET_WM_PID")
    net_wm_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()

    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGXFSZ])
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    child = subprocess.Popen([program], env=environment, preexec_fn=limited if limit else None)
    pidfd = os.pidfd_open(child.pid)
    seen = {}
    while len(seen) < windows_wanted:
        while d.pending_events():
            event = d.next_event()
            if event.type != X.MapNotify or event.override or event.window.id in seen:
                continue
            try:
                pid = event.window.get_full_property(net_wm_pid, Xatom.CARDINAL)
                if pid is None or pid.value[0] != child.pid:
                    continue
                named = event.window.get_full_property(net_wm_name, utf8)
                seen[event.window.id] = named.value.decode("utf-8", "replace") if named else ""
            except error.XError:
                continue  # gone already
        if len(seen) >= windows_wanted:
            break
        readable, _, _ = select.select([d.fileno(), pidfd], [], [], BACKSTOP_SECONDS)
        if not readable:
            child.kill()
            child.wait()
            fail(f"no {windows_wanted} windows within {BACKSTOP_SECONDS} s")
        if pidfd in readable:
            return None, child.wait()
    child.kill()
    child.wait()
    return list(seen.values()), None


def main():
    program, title = sys.argv[1], sys.argv[2]
    shipped = shipped_files(os.path.dirname(program))
    largest = sorted(shipped, key=shipped.get, reverse=True)
    if len(largest) < 2 or shipped[largest[1]] >= shipped[largest[0]] - 1:
        fail("no shipped file is larger than all others")
    limit = shipped[largest[0]] - 1

    with tempfile.TemporaryDirectory(prefix="first-start-limit-") as work:
        server, name = start_xvfb(work)
        try:
            d = display.Display(name)
            folder = os.path.join(work, "work")
            os.makedirs(folder)
            environment = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
            environment.pop("WAYLAND_DISPLAY", None)
            for sub, variable in (("home", "HOME"), ("config", "XDG_CONFIG_HOME"),
                                  ("data", "XDG_DATA_HOME"), ("run", "XDG_RUNTIME_DIR")):
                os.makedirs(os.path.join(work, sub), mode=0o700)
                environment[variable] = os.path.join(work, sub)
            os.makedirs(os.path.join(work, "config", "Veltrasin"))
            with open(os.path.join(work, "config", "Veltrasin", "Korv.conf"), "w") as registry:
                registry.write(f"[General]\nProgramDir={folder}/\n")

            # The main window, then the start's box that says where the fill stopped.
            windows, status = start(program, environment, d, 2, limit)
            if windows is None:
                how = (f"by signal {signal.Signals(-status).name}" if status < 0
                       else f"with {status}")
                fail(f"under the limit, the start ended {how} before its box")
            if not windows[0].startswith(title):
                fail(f"under the limit, the start showed '{windows[0]}' before its main window")
            if os.path.exists(os.path.join(folder, largest[0])):
                fail(f"{largest[0]}, larger than the limit, was written")
            if os.path.exists(os.path.join(folder, ".shipped")):
                fail("the record says the folder is filled")
            if temporaries(folder):
                fail(f"temporaries left: {temporaries(folder)}")

            # The main window stands once the start has filled the folder.
            windows, status = start(program, environment, d, 1)
            if windows is None:
                fail(f"the next start ended with {status} before its window")
            missing = [n for n, size in shipped.items()
                       if not os.path.isfile(os.path.join(folder, n))
                       or os.path.getsize(os.path.join(folder, n)) != size]
            if missing or not os.path.isfile(os.path.join(folder, ".shipped")):
                fail(f"the next start left the folder unfilled: {missing}")
            if not windows[0].startswith(title):
                fail(f"the next start's window is '{windows[0]}', not '{title}'")
        finally:
            server.kill()
            server.wait()
    print(f"{os.path.basename(program)}: the fill stopped at {largest[0]} and was done next time")
    return 0


if __name__ == "__main__":
    sys.exit(main())
