#!/usr/bin/env python3
"""Opens generated patchers of N boxes (N cords: a chain and one long cord)
in the program under one Xvfb and prints, for each N, the time from launch
to the patcher window drawn and the process's peak RSS, then the growth of
the time per doubling of boxes between each two sizes.

Goal: launch to window drawn grows at most 2.2x per doubling of boxes from
1,000 to 20,000, and 10,000 boxes are drawn within 0.8 s of launch. Anchor:
the peer draws 10,000 boxes in 2.38 s at 128 MB; ours took 3.08 s while
each box's rectangle update walked every cord. Boxes and cords read one at
a time (15 cores, load average about 17, best of 3): 1,000 / 10,000 /
20,000 boxes 0.14 / 0.38 / 0.69 s, at most 1.85x per doubling, peak RSS
63 / 121 / 185 MB. Then the boxes settled their size before the view was
filled, each cord laid out and announced once instead of three times and
twice (load 15 to 33, best of 5, before -> after in one session): 0.21 /
0.49 / 0.78 -> 0.17 to 0.18 / 0.37 to 0.40 / 0.65 to 0.69 s, peak RSS 69 /
128 / 193 MB either way.

  bench/open_big_patchers.py [--program build/bin/Zel] [--runs 3] [N ...]

"Drawn" is the first moment, once the patcher's window exists, that the
screen holds the white of many boxes: the canvas is grey, the console dark
and a window not yet painted holds no white at all. Each run
starts from a fresh home, as on a new machine.
"""

import argparse
import ctypes
import ctypes.util
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def patcher_document(n):
    cols = 50
    boxes, lines = [], []
    for i in range(1, n + 1):
        x = 20 + ((i - 1) % cols) * 70
        y = 20 + ((i - 1) // cols) * 40
        boxes.append({"box": {"id": "obj-%d" % i, "zelclass": "newobj", "text": "+ 1", "numinlets": 2,
                              "numoutlets": 1, "patching_rect": [float(x), float(y), 50.0, 22.0]}})
        if i < n:
            lines.append({"patchline": {"source": ["obj-%d" % i, 0], "destination": ["obj-%d" % (i + 1), 0]}})
    lines.append({"patchline": {"source": ["obj-1", 0], "destination": ["obj-%d" % n, 1]}})
    return {"patcher": {"fileversion": 1, "rect": [50.0, 50.0, 900.0, 700.0], "boxes": boxes, "lines": lines}}


class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]


class X:
    """The few Xlib calls the probe needs, through ctypes."""

    def __init__(self, name):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        L = self.lib
        L.XOpenDisplay.restype = ctypes.c_void_p
        L.XOpenDisplay.argtypes = [ctypes.c_char_p]
        L.XDefaultRootWindow.restype = ctypes.c_ulong
        L.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        L.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        L.XGetTextProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XTextProperty), ctypes.c_ulong]
        L.XFree.argtypes = [ctypes.c_void_p]
        L.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        L.XGetImage.restype = ctypes.c_void_p
        L.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        L.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        L.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        L.XSetErrorHandler(ctypes.cast(self._handler, ctypes.c_void_p))
        self.d = L.XOpenDisplay(name.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + name)
        self.wm_name = 39  # XA_WM_NAME

    def windows(self, w=None):
        w = self.lib.XDefaultRootWindow(self.d) if w is None else w
        root, parent, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        kids = ctypes.POINTER(ctypes.c_ulong)()
        if not self.lib.XQueryTree(self.d, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                                   ctypes.byref(n)):
            return
        children = [kids[i] for i in range(n.value)]
        if kids:
            self.lib.XFree(kids)
        for c in children:
            yield c
            yield from self.windows(c)

    def name(self, w):
        # The toolkit writes the title as UTF-8 (WM_NAME of type UTF8_STRING),
        # which XFetchName does not read.
        prop = XTextProperty()
        if not self.lib.XGetTextProperty(self.d, w, ctypes.byref(prop), self.wm_name) or not prop.value:
            return ""
        v = ctypes.string_at(prop.value, prop.nitems).decode(errors="replace")
        self.lib.XFree(prop.value)
        return v

    def white_pixels(self):
        # The screen, not the window: a window reaching past the screen's
        # edge cannot be read on its own.
        w = self.lib.XDefaultRootWindow(self.d)
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(self.d, w, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            return 0
        image = self.lib.XGetImage(self.d, w, 0, 0, width.value, height.value, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return 0
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        bytes_per_line = ctypes.cast(image + 44, ctypes.POINTER(ctypes.c_int))[0]
        pixels = ctypes.string_at(data, bytes_per_line * height.value)
        # XDestroyImage is a macro: the image's own destroy function.
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(ctypes.cast(image + 96,
                                                                              ctypes.POINTER(ctypes.c_void_p))[0])
        destroy(image)
        return pixels.count(b"\xff\xff\xff")


def start_xvfb():
    for n in range(300 + os.getpid() % 400, 1300):
        if os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return server, ":%d" % n
            time.sleep(0.01)
        server.kill()
    raise RuntimeError("no Xvfb could be started")


def peak_rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def open_once(program, document, display, xlib, deadline):
    home = tempfile.mkdtemp(prefix="zel_open_home_")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CONFIG_HOME=home + "/config")
    env.pop("ZEL_LOGGING", None)
    title = os.path.basename(document)
    start = time.monotonic()
    proc = subprocess.Popen([program, document], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    drawn, window = None, None
    try:
        while time.monotonic() - start < deadline and proc.poll() is None:
            if window is None:
                window = next((w for w in xlib.windows() if xlib.name(w) == title), None)
            if window is not None and xlib.white_pixels() > 2000:
                drawn = time.monotonic() - start
                break
            time.sleep(0.002)
        time.sleep(0.3)  # the peak may come just after the first paint
        rss = peak_rss_kb(proc.pid)
    finally:
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    return drawn, rss


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", default=os.path.join(here, "..", "build", "bin", "Zel"))
    ap.add_argument("--runs", type=int, default=3, help="runs per size; the fastest counts")
    ap.add_argument("--deadline", type=float, default=120.0, help="seconds to wait for a window")
    ap.add_argument("sizes", nargs="*", type=int, default=[1000, 10000])
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("no program at " + program)
    folder = tempfile.mkdtemp(prefix="zel_open_big_")
    server, display = start_xvfb()
    results = []
    try:
        xlib = X(display)
        for n in args.sizes:
            document = os.path.join(folder, "boxes%d.zelpat" % n)
            with open(document, "w") as f:
                json.dump(patcher_document(n), f, indent=1)
            times, peaks = [], []
            for _ in range(args.runs):
                t, rss = open_once(program, document, display, xlib, args.deadline)
                if t is None:
                    sys.exit("%d boxes: no window drawn within %.0f s" % (n, args.deadline))
                times.append(t)
                peaks.append(rss)
            best = min(times)
            results.append((n, best, min(peaks)))
            print("%6d boxes: window drawn %7.3f s after launch (runs %s), peak RSS %7.1f MB" %
                  (n, best, " ".join("%.3f" % t for t in times), min(peaks) / 1024.0), flush=True)
        for (n0, t0, _), (n1, t1, _) in zip(results, results[1:]):
            doublings = math.log2(n1 / n0)
            print("%6d -> %6d boxes: %.2fx in all, %.2fx per doubling" %
                  (n0, n1, t1 / t0, (t1 / t0) ** (1.0 / doublings)))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
