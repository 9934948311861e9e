#!/usr/bin/env python3
"""Installs the build into a private prefix and starts the installed
`pellar` under Xvfb, without a project and with the installed sample strip:
each time its main window must come up (with the project's name in its
title when one was given) and a close request to it (WM_DELETE_WINDOW, as a
window manager sends) must end the program with status 0, asking nothing.
Settings live in a private folder; the program finds its resources from its
own install. Exits 77 (skipped) without xvfb-run, xdotool or the program."""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

SAMPLE = "Bouncing_ball_sample.plp"


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(window):
    """Sends the window manager's close request to `window`."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # A window gone meanwhile is no reason to stop the test.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    x11.XSetErrorHandler.argtypes = [handler_type]
    ignore = handler_type(lambda display, error: 0)
    x11.XSetErrorHandler(ignore)
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no display")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def main_window(process, deadline):
    """The id and title of the program's visible top-level window."""
    while time.time() < deadline and process.poll() is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               capture_output=True, text=True)
        for line in found.stdout.split():
            title = subprocess.run(["xdotool", "getwindowname", line], capture_output=True, text=True).stdout.strip()
            if title.startswith("Pellar"):
                return int(line), title
        time.sleep(0.3)
    return None, None


def dismiss_dialogs(process):
    """Closes the program's visible windows other than its main window (the
    introduction over a new project), as a user does before quitting."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                           capture_output=True, text=True)
    closed = False
    for line in found.stdout.split():
        title = subprocess.run(["xdotool", "getwindowname", line], capture_output=True, text=True).stdout.strip()
        if not title.startswith("Pellar"):
            ask_to_close(int(line))
            closed = True
    if closed:
        time.sleep(1)


def run(program, arguments, home, wanted_title):
    env = dict(os.environ)
    env.pop("PELLAR_RESOURCES", None)
    env.pop("QT_QPA_PLATFORM", None)
    # In the checked build, the GL driver that Xvfb's Mesa loads leaves
    # blocks behind when it is unloaded at exit, with no frame left to name
    # in a suppression; the program's own code is leak-checked by its tests.
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                      ("XDG_DATA_HOME", "data")):
        env[name] = os.path.join(home, sub)
        os.makedirs(env[name], exist_ok=True)
    process = subprocess.Popen([program] + arguments, env=env)
    try:
        window, title = main_window(process, time.time() + 120)
        if window is None:
            print("FAIL: no main window (%s), status %s" % (arguments, process.poll()))
            return False
        if wanted_title and wanted_title not in title:
            print("FAIL: the window is titled %r, not after %r" % (title, wanted_title))
            return False
        time.sleep(2)  # the start's own posted work runs first
        # On a loaded machine the first request may reach a window the
        # program is still mapping: it is asked again, as a user would.
        status = None
        for _ in range(3):
            dismiss_dialogs(process)
            window, title = main_window(process, time.time() + 30)
            if window is not None:
                ask_to_close(window)
            try:
                status = process.wait(timeout=20)
                break
            except subprocess.TimeoutExpired:
                continue
        if status is None:
            raise subprocess.TimeoutExpired(program, 60)
        if status != 0:
            print("FAIL: the program ended with %d after the close request (%s)" % (status, arguments))
            return False
        print("ok: %r closed" % title)
        return True
    except subprocess.TimeoutExpired:
        print("FAIL: the program did not end on the close request (%s): a question?" % arguments)
        return False
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main(build, built_program):
    if not os.path.isfile(built_program):
        print("skipped: the program is not built")
        return 77
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("skipped: no xvfb-run")
            return 77
        return subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable] + sys.argv)
    if not shutil.which("xdotool"):
        print("skipped: no xdotool")
        return 77
    with tempfile.TemporaryDirectory() as root:
        prefix = os.path.join(root, "prefix")
        install = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if install.returncode != 0:
            print("FAIL: install: " + install.stdout + install.stderr)
            return 1
        program = os.path.join(prefix, "bin", "pellar")
        resources = os.path.join(prefix, "share", "Pellar", "Resources")
        for path in (program, os.path.join(resources, "actions.xml"), os.path.join(resources, SAMPLE),
                     os.path.join(prefix, "share", "applications", "org.pellar.Pellar.desktop")):
            if not os.path.isfile(path):
                print("FAIL: not installed: " + path)
                return 1
        project = os.path.join(root, "Sample strip.plp")
        shutil.copy(os.path.join(resources, SAMPLE), project)
        ok = run(program, [], os.path.join(root, "first"), None)
        ok = run(program, [project], os.path.join(root, "second"), "Sample strip") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
