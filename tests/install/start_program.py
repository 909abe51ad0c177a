#!/usr/bin/python3
"""Starts a program on an X display and closes its main window as a user would.

    start_program.py TITLE BACKSTOP_SECONDS COMMAND...

Runs COMMAND (which must exec the program, keeping its process id) and watches
the top-level windows of that process. Once the window titled TITLE (followed by
Qt's " \u2014 " and the application's display name, where that is set) is mapped,
sends it WM_DELETE_WINDOW, as a window manager does when its close button is
clicked. Passes (exit 0) when the program then ends with status 0 and no other
window of it was mapped before the end: a start-up message box, mapped before
or over the main window, fails the start (the close that a modal box blocks
never arrives, so the box is always seen). Menus and tooltips, which bypass
the window manager, are not counted. BACKSTOP_SECONDS only bounds a program
that hangs; nothing is judged by speed.
"""
import os
import select
import signal
import subprocess
import sys
import time

from Xlib import X, Xatom, display, error, protocol


def main():
    title, backstop, command = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
    d = display.Display()
    root = d.screen().root
    net_wm_pid = d.intern_atom("_NET_WM_PID")
    net_wm_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    wm_delete = d.intern_atom("WM_DELETE_WINDOW")
    # Every top-level window mapped from now on is reported to us.
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()

    program = subprocess.Popen(command)
    pidfd = os.pidfd_open(program.pid)
    seen = set()
    main_window = None
    others = []

    def title_of(window):
        prop = window.get_full_property(net_wm_name, utf8)
        if prop is not None:
            return prop.value.decode("utf-8", "replace")
        name = window.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else (name or "")

    def look_at(window):
        nonlocal main_window
        if window.id in seen:
            return
        try:
            pid = window.get_full_property(net_wm_pid, Xatom.CARDINAL)
            if pid is None or pid.value[0] != program.pid:
                return
            seen.add(window.id)
            name = title_of(window)
        except error.XError:
            return  # gone already
        # Qt follows the title with the application's display name, where set.
        if main_window is None and (name == title or name.startswith(title + " \u2014 ")):
            main_window = window
            message = protocol.event.ClientMessage(
                window=window, client_type=wm_protocols, data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
            d.flush()
        else:
            others.append(name)
            print(f"a window other than the main window showed: '{name}'", flush=True)
            program.kill()

    deadline = time.monotonic() + backstop
    ended = False
    while not ended:
        while d.pending_events():
            event = d.next_event()
            if event.type == X.MapNotify and not event.override:
                look_at(event.window)
        left = deadline - time.monotonic()
        if left <= 0:
            print(f"no end within {backstop:.0f} s (main window "
                  f"{'shown' if main_window else 'never shown'})", flush=True)
            program.kill()
            program.wait()
            return 1
        readable, _, _ = select.select([d.fileno(), pidfd], [], [], left)
        ended = pidfd in readable
    # What the server did for the program before it ended reaches us first.
    d.sync()
    while d.pending_events():
        event = d.next_event()
        if event.type == X.MapNotify and not event.override:
            look_at(event.window)
    status = program.wait()
    failed = bool(others)
    if main_window is None and not others:
        print(f"ended (status {status}) without showing the main window '{title}'", flush=True)
        failed = True
    elif status != 0 and not others:
        print(f"ended with status {status}", flush=True)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    sys.exit(main())
