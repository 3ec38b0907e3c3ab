"""Taps and keys into an X display through the XTEST extension (libX11, libXtst by ctypes)."""

import ctypes
import ctypes.util
import time


class Display:
    def __init__(self, name):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XFlush.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x.XStringToKeysym.restype = ctypes.c_ulong
        self._t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_int, ctypes.c_ulong]
        self._t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                              ctypes.c_ulong]
        self._d = self._x.XOpenDisplay(name.encode())
        if not self._d:
            raise RuntimeError(f"cannot open display {name}")

    def tap(self, x, y, hold=0.05):
        self._t.XTestFakeMotionEvent(self._d, -1, x, y, 0)
        self._t.XTestFakeButtonEvent(self._d, 1, 1, 0)
        self._x.XFlush(self._d)
        time.sleep(hold)
        self._t.XTestFakeButtonEvent(self._d, 1, 0, 0)
        self._x.XFlush(self._d)

    def key(self, name):
        code = self._x.XKeysymToKeycode(self._d, self._x.XStringToKeysym(name.encode()))
        self._t.XTestFakeKeyEvent(self._d, code, 1, 0)
        self._t.XTestFakeKeyEvent(self._d, code, 0, 0)
        self._x.XFlush(self._d)

    def chord(self, modifier, name):
        """A key with a modifier held ("Control_L", "a")."""
        held = self._x.XKeysymToKeycode(self._d, self._x.XStringToKeysym(modifier.encode()))
        code = self._x.XKeysymToKeycode(self._d, self._x.XStringToKeysym(name.encode()))
        self._t.XTestFakeKeyEvent(self._d, held, 1, 0)
        self._t.XTestFakeKeyEvent(self._d, code, 1, 0)
        self._t.XTestFakeKeyEvent(self._d, code, 0, 0)
        self._t.XTestFakeKeyEvent(self._d, held, 0, 0)
        self._x.XFlush(self._d)

    def close(self):
        self._x.XCloseDisplay(self._d)
