# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktops players run, each started headless in a session of its own:
how to start it, where the game's windows are, how to press and type there,
and a picture of the screen.

Every session has the same face (Session): spawn() starts a program in it,
windows() lists a process's windows as the desktop knows them (Win), click()
and key() send input through the desktop's own seat, shot() photographs the
whole screen in device pixels. The scenario (desktop.py) and the start-up
bench use them alike.

Wayland compositors that refuse root (Debian 12's sway) and the programs in
their sessions run as an unprivileged user (USER, made by scripts/setup.sh)
when the caller is root.
"""
import atexit
import json
import os
import pwd
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

from xhelpers import CAPTION, LIMIT, close_window, fail, run, wait_for

USER = "orvo-desktop"
SCREEN = (1280, 1024)
# evdev key codes, for the compositors that take those.
EVDEV = {str(d): 1 + d for d in range(1, 10)} | {"0": 11, "Return": 28}


@dataclass
class Win:
    """A window as its desktop knows it; x, y, w, h is its client area in
    logical pixels of the screen."""
    title: str
    x: int
    y: int
    w: int
    h: int
    focused: bool
    # False where the desktop offers no maximising, None where it cannot tell.
    maximisable: object = None
    # Higher is above (the desktop's stacking order), None where unknown.
    stacking: object = None
    # Whatever else the desktop tells (transient parent, modal, attached).
    extra: object = None

    def centre(self):
        return (2 * self.x + self.w) / 2, (2 * self.y + self.h) / 2


class Image:
    """A picture in device pixels, read from PPM."""

    def __init__(self, ppm):
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            fail(f"not an 8-bit PPM picture: {fields}")
        self.w, self.h = int(fields[1]), int(fields[2])
        self.raw = ppm[pos + 1:pos + 1 + 3 * self.w * self.h]
        if len(self.raw) != 3 * self.w * self.h:
            fail(f"the picture has {len(self.raw)} bytes for {self.w}x{self.h}")

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.raw[i:i + 3])

    def crop(self, x, y, w, h):
        """The rows of a rectangle, as bytes each (for comparing)."""
        return [self.raw[((y + j) * self.w + x) * 3:((y + j) * self.w + x + w) * 3]
                for j in range(h)]


def image_of(data, fmt):
    """A picture from PNG (or any format ImageMagick reads) or PPM bytes."""
    if fmt != "ppm":
        data = subprocess.run(["convert", f"{fmt}:-", "-depth", "8", "ppm:-"], input=data,
                              check=True, capture_output=True).stdout
    return Image(data)


class Session:
    """What every desktop session has: a private runtime directory, its own
    session bus, the user its programs run as, and the processes it started."""

    name = "?"
    # The scale of the screen: device pixels per logical pixel.
    scale = 1
    # Where a window is placed: the screen, less any panel.
    work_area = (0, 0) + SCREEN

    def __init__(self):
        self.procs = []
        # Ended however the caller ends, a failed start included.
        atexit.register(self.close)
        self.dir = tempfile.mkdtemp(prefix="orvo-desktop-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home, 0o700)
        self.ids = None
        if os.getuid() == 0 and self.drops_root():
            entry = pwd.getpwnam(USER)
            self.ids = (entry.pw_uid, entry.pw_gid)
            for path in (self.dir, self.runtime, self.home):
                os.chown(path, *self.ids)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/games",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "LANG": "C.UTF-8",
        }
        bus = os.path.join(self.runtime, "bus")
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    f"--address=unix:path={bus}"])
        wait_for("the session bus", lambda: os.path.exists(bus))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"

    def drops_root(self):
        return False

    def spawn(self, args, env=None, **kw):
        """Starts a program in the session (as its user), ended with the session."""
        full = dict(self.env, **(env or {}))
        full = {k: v for k, v in full.items() if v is not None}  # None: unset
        if self.ids is not None:
            args = ["setpriv", f"--reuid={self.ids[0]}", f"--regid={self.ids[1]}",
                    "--init-groups", "--"] + list(args)
        proc = subprocess.Popen(args, env=full, **kw)
        self.procs.append(proc)
        return proc

    def output(self, args, env=None, stdin=None, check=True):
        """A program's standard output, run in the session."""
        proc = self.spawn(args, env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
        out, err = proc.communicate(stdin, timeout=LIMIT)
        self.procs.remove(proc)
        if check and proc.returncode != 0:
            fail(f"{' '.join(args)} exited with {proc.returncode}: {err.strip()}")
        return out

    def log(self, name):
        """A log file of the session (kept with it)."""
        return open(os.path.join(self.dir, name), "w")

    def close(self):
        if self.procs is None:
            return
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        self.procs = None
        if os.environ.get("DESKTOP_KEEP"):
            print(f"{self.name}: the session's files are kept in {self.dir}", flush=True)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    def game_env(self, platform):
        """The environment of the game on the path a player gets: wayland is
        Qt's own choice in a Wayland session with qt6-wayland installed (the
        game may still choose X11 itself), xcb the path without qt6-wayland."""
        raise NotImplementedError

    def windows(self, pid):
        raise NotImplementedError

    def click(self, x, y, button=1):
        raise NotImplementedError

    def point(self, x, y):
        """The pointer to (x, y), without a press."""
        raise NotImplementedError

    def key(self, name):
        raise NotImplementedError

    def shot(self):
        raise NotImplementedError

    def close_window(self, win):
        """Asks the window to close, as its close button does."""
        raise NotImplementedError


class XTestInput:
    """Input through XTEST (xdotool) on the X server of the caller."""

    def click(self, x, y, button=1):
        run("xdotool", "mousemove", str(round(x)), str(round(y)), "click", str(button))

    def point(self, x, y):
        run("xdotool", "mousemove", str(round(x)), str(round(y)))

    def key(self, name):
        run("xdotool", "key", name)


class X11Session(XTestInput, Session):
    """A window manager on the X server of the caller (with-xvfb.sh's): xfwm4
    or marco. Input through XTEST (xdotool), facts from the window properties."""

    def __init__(self, wm):
        super().__init__()
        from Xlib import display
        self.name = wm or "Xvfb"
        self.env["DISPLAY"] = os.environ["DISPLAY"]
        self.env["XAUTHORITY"] = os.environ.get("XAUTHORITY", "")
        self.d = display.Display()
        self.root = self.d.screen().root
        self.screen = (self.d.screen().width_in_pixels, self.d.screen().height_in_pixels)
        self.work_area = (0, 0) + self.screen
        if wm is None:
            return
        # What each desktop's session sets: Qt picks its platform theme by it.
        self.env["XDG_CURRENT_DESKTOP"] = {"xfwm4": "XFCE", "marco": "MATE"}[wm]
        cmd = {"xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
               "marco": ["marco", "--no-composite", "--sm-disable"]}[wm]
        self.spawn(cmd, stdout=self.log(wm + ".log"), stderr=subprocess.STDOUT)
        check = self.d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        from Xlib import X
        wait_for(wm, lambda: self.root.get_full_property(check, X.AnyPropertyType) is not None)

    def game_env(self, platform):
        return {"QT_QPA_PLATFORM": "xcb"}

    def atom(self, name):
        return self.d.intern_atom(name)

    def windows(self, pid):
        from Xlib import X, Xatom
        out = run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ".",
                  check=False)
        stack = self.root.get_full_property(self.atom("_NET_CLIENT_LIST_STACKING"),
                                            Xatom.WINDOW)
        stack = list(stack.value) if stack else []
        active = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        active = active.value[0] if active and len(active.value) else 0
        found = []
        for wid in (int(w) for w in out.split()):
            win = self.d.create_resource_object("window", wid)
            try:
                geo = win.get_geometry()
                at = win.translate_coords(self.root, 0, 0)
                name = win.get_full_property(self.atom("_NET_WM_NAME"),
                                             self.atom("UTF8_STRING"))
                actions = win.get_full_property(self.atom("_NET_WM_ALLOWED_ACTIONS"),
                                                Xatom.ATOM)
                transient = win.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
            except Exception:  # gone meanwhile
                continue
            if geo.width < 32 or geo.height < 32:
                continue  # Qt's own helper windows, off the screen
            title = name.value.decode() if name else run("xdotool", "getwindowname", str(wid))
            maximisable = None
            if actions is not None:
                maximisable = any(a in actions.value for a in (
                    self.atom("_NET_WM_ACTION_MAXIMIZE_HORZ"),
                    self.atom("_NET_WM_ACTION_MAXIMIZE_VERT")))
            found.append(Win(title, -at.x, -at.y, geo.width, geo.height, wid == active,
                             maximisable, stack.index(wid) if wid in stack else None,
                             {"path": "xcb", "id": wid,
                              "transient_for": transient.value[0] if transient else None}))
        return found

    def shot(self):
        return image_of(subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                                       check=True, capture_output=True).stdout, "ppm")

    def close_window(self, win):
        close_window(self.d, win.extra["id"])

    def close(self):
        if self.procs is not None:
            super().close()
            self.d.close()


class SwaySession(Session):
    """sway on its headless backend at an output scale. Its seat has no
    devices: the pointer and keyboard are vinput's, on the virtual input
    protocols, for both paths (XWayland windows take sway's input too)."""

    def __init__(self, vinput, scale=1):
        super().__init__()
        self.name = "sway"
        self.scale = scale
        cfg = os.path.join(self.dir, "sway.cfg")
        with open(cfg, "w") as f:
            # The same logical screen at every scale.
            f.write(f"output HEADLESS-1 resolution {round(SCREEN[0] * scale)}x"
                    f"{round(SCREEN[1] * scale)} scale {scale}\n"
                    "xwayland force\n"
                    f"exec sh -c 'echo $DISPLAY > {self.dir}/display'\n")
        self.env.update(WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1", XDG_SESSION_TYPE="wayland",
                        XDG_CURRENT_DESKTOP="sway")
        self.spawn(["sway", "-c", cfg], stdout=self.log("sway.log"), stderr=subprocess.STDOUT)
        wait_for("sway's Wayland socket", lambda: [
            s for s in os.listdir(self.runtime) if s.startswith("wayland-")
            and not s.endswith(".lock")])
        sock = [s for s in os.listdir(self.runtime) if s.startswith("wayland-")
                and not s.endswith(".lock")][0]
        self.env["WAYLAND_DISPLAY"] = sock
        ipc = wait_for("sway's IPC socket", lambda: [
            s for s in os.listdir(self.runtime) if s.startswith("sway-ipc.")])[0]
        self.env["SWAYSOCK"] = os.path.join(self.runtime, ipc)
        display_file = os.path.join(self.dir, "display")
        wait_for("sway's XWayland", lambda: os.path.exists(display_file)
                 and open(display_file).read().strip())
        self.xdisplay = open(display_file).read().strip()
        self.screen = SCREEN
        self.work_area = (0, 0) + self.screen
        self.input = self.spawn([vinput], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                text=True)
        if self.input.stdout.readline().strip() != "ready":
            fail("vinput did not start")

    def drops_root(self):
        return True

    def game_env(self, platform):
        return {"QT_QPA_PLATFORM": "xcb" if platform == "xcb" else None,
                "DISPLAY": self.xdisplay}

    def tree(self):
        return json.loads(self.output(["swaymsg", "-t", "get_tree"]))

    def windows(self, pid):
        found = []
        order = [0]

        def walk(node):
            if node.get("pid") == pid and node.get("type") in ("con", "floating_con"):
                r, wr = node["rect"], node["window_rect"]
                order[0] += 1
                found.append(Win(node.get("name") or "", r["x"] + wr["x"], r["y"] + wr["y"],
                                 wr["width"], wr["height"], bool(node.get("focused")),
                                 # sway floats fixed-size windows and offers no maximise.
                                 False if node["type"] == "floating_con" else None, order[0],
                                 {"path": "xcb" if node.get("shell") == "xwayland"
                                  else "wayland", "floating": node["type"],
                                  "id": node["id"]}))
            # Floating windows are listed bottom to top.
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.tree())
        return found

    def send(self, line):
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        if self.input.stdout.readline().strip() != "ok":
            fail(f"vinput did not take '{line}'")

    def click(self, x, y, button=1):
        self.point(x, y)
        self.send(f"click {button}")

    def point(self, x, y):
        w, h = self.screen
        self.send(f"move {round(x)} {round(y)} {w} {h}")

    def key(self, name):
        self.send(f"key {EVDEV[name]}")

    def close_window(self, win):
        self.output(["swaymsg", f"[con_id={win.extra['id']}] kill"])

    def shot(self):
        return image_of(subprocess.run(
            (["setpriv", f"--reuid={self.ids[0]}", f"--regid={self.ids[1]}", "--init-groups"]
             if self.ids else []) + ["grim", "-t", "ppm", "-"],
            env=self.env, check=True, stdout=subprocess.PIPE).stdout, "ppm")


class KWinSession(XTestInput, Session):
    """KWin's Wayland session nested on the caller's X server (with-xvfb.sh's),
    as Plasma runs it. Input through XTEST into KWin's window on that server;
    facts from a KWin script, which prints them on KWin's output."""

    def __init__(self):
        super().__init__()
        self.name = "kwin"
        self.env.update(DISPLAY=os.environ["DISPLAY"], XAUTHORITY=os.environ.get("XAUTHORITY", ""),
                        KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", XDG_CURRENT_DESKTOP="KDE",
                        XDG_SESSION_TYPE="wayland")
        # kwin_wayland carries a file capability (cap_sys_resource) that a
        # container may not grant, and then cannot be run at all; a copy of it
        # has none and runs the same.
        kwin = os.path.join(self.dir, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        self.log_path = os.path.join(self.dir, "kwin.log")
        self.spawn([kwin, "--x11-display", os.environ["DISPLAY"], "--width", str(SCREEN[0]),
                    "--height", str(SCREEN[1]), "--socket", "wayland-orvo", "--no-lockscreen"],
                   stdout=open(self.log_path, "w"), stderr=subprocess.STDOUT)
        wait_for("KWin's Wayland socket",
                 lambda: os.path.exists(os.path.join(self.runtime, "wayland-orvo")))
        self.env["WAYLAND_DISPLAY"] = "wayland-orvo"
        self.screen = SCREEN
        self.work_area = (0, 0) + SCREEN
        self.queries = 0
        wait_for("KWin's scripting", lambda: self.script("print('ORVO ' + MARK + ' []');")
                 is not None, timeout=LIMIT)

    def game_env(self, platform):
        # The Xvfb server is KWin's own output, not an X server of the session.
        return {"QT_QPA_PLATFORM": None if platform == "wayland" else "xcb", "DISPLAY": None,
                "XAUTHORITY": None}

    def script(self, body):
        """Runs a KWin script; returns what it printed after its mark, as JSON."""
        self.queries += 1
        mark = f"q{self.queries}"
        path = os.path.join(self.dir, f"{mark}.js")
        with open(path, "w") as f:
            f.write(f"const MARK = '{mark}';\n"
                    "const ALL = workspace.windowList ? workspace.windowList()"
                    " : workspace.clientList();\n" + body)
        call = ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting"]
        if subprocess.run(call + ["org.kde.kwin.Scripting.loadScript", f"string:{path}",
                                  f"string:{mark}"], env=self.env,
                          capture_output=True).returncode != 0:
            return None
        subprocess.run(call + ["org.kde.kwin.Scripting.start"], env=self.env,
                       capture_output=True)
        prefix = f"ORVO {mark} "

        def printed():
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    at = line.find(prefix)
                    if at >= 0 and line.endswith("\n"):
                        return line[at + len(prefix):]
            return None

        out = wait_for("KWin's script", printed, timeout=10)
        subprocess.run(call + ["org.kde.kwin.Scripting.unloadScript", f"string:{mark}"],
                       env=self.env, capture_output=True)
        try:
            return json.loads(out)
        except ValueError:
            fail(f"KWin's script printed {out!r}")

    def windows(self, pid):
        rows = self.script(f"""
const rows = [];
for (const w of ALL) {{
  if (w.pid !== {pid}) continue;
  const g = w.clientGeometry || w.bufferGeometry;
  rows.push({{title: w.caption, x: g.x, y: g.y, w: g.width, h: g.height, active: w.active,
             max: w.maximizable, stack: w.stackingOrder, modal: w.modal,
             transient: w.transientFor ? w.transientFor.caption : null,
             id: w.internalId ? String(w.internalId) : null}});
}}
print('ORVO ' + MARK + ' ' + JSON.stringify(rows));""")
        # KWin shows a caption with its white space simplified.
        return [Win(CAPTION if r["title"] == " ".join(CAPTION.split()) else r["title"],
                    r["x"], r["y"], r["w"], r["h"], r["active"], r["max"], r["stack"],
                    {"path": "wayland", "modal": r["modal"], "transient_for": r["transient"],
                     "id": r["id"]})
                for r in rows]

    def close_window(self, win):
        self.script(f"""
for (const w of ALL) if (String(w.internalId) === '{win.extra["id"]}') w.closeWindow();
print('ORVO ' + MARK + ' []');""")

    def shot(self):
        return image_of(subprocess.run(["import", "-window", "root", "-crop",
                                        f"{SCREEN[0]}x{SCREEN[1]}+0+0", "-depth", "8", "ppm:-"],
                                       check=True, capture_output=True).stdout, "ppm")


class GnomeSession(Session):
    """GNOME Shell headless on a virtual monitor. A user extension turns on
    the shell's unsafe mode, which opens org.gnome.Shell.Eval: the window facts
    come from mutter's windows there, the input from a virtual pointer and
    keyboard of Clutter's seat, the screenshots from org.gnome.Shell.Screenshot."""

    UUID = "orvo-eval@orvo.example"

    def __init__(self):
        super().__init__()
        self.name = "gnome"
        version = int(run("gnome-shell", "--version").split()[-1].split(".")[0])
        ext = os.path.join(self.home, ".local/share/gnome-shell/extensions", self.UUID)
        os.makedirs(ext)
        with open(os.path.join(ext, "metadata.json"), "w") as f:
            json.dump({"uuid": self.UUID, "name": "Eval for tests", "description": "unsafe mode",
                       "shell-version": [str(version)]}, f)
        with open(os.path.join(ext, "extension.js"), "w") as f:
            if version >= 45:  # extensions are modules since GNOME 45
                f.write("import {Extension} from"
                        " 'resource:///org/gnome/shell/extensions/extension.js';\n"
                        "export default class extends Extension {\n"
                        "  enable() { global.context.unsafe_mode = true; }\n"
                        "  disable() {}\n}\n")
            else:
                f.write("function init() {\n  return {enable() { global.context.unsafe_mode ="
                        " true; }, disable() {}};\n}\n")
        # The shell's settings from a key file: the extension on, no welcome tour.
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "glib-2.0/settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(f"[org/gnome/shell]\nenabled-extensions=['{self.UUID}']\n"
                    "disable-user-extensions=false\nwelcome-dialog-last-shown-version='999'\n")
        # A system bus of its own: the shell wants one, and needs nothing on it.
        system = os.path.join(self.dir, "system-bus")
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    f"--address=unix:path={system}"])
        wait_for("the system bus", lambda: os.path.exists(system))
        self.env.update(DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={system}", GSETTINGS_BACKEND="keyfile",
                        XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                        WAYLAND_DISPLAY="wayland-orvo")
        shell = ["gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                 f"{SCREEN[0]}x{SCREEN[1]}", "--wayland-display=wayland-orvo"]
        if os.path.isdir("/run/systemd/seats"):
            # The shell takes a systemd machine for one with logind, waits
            # for it on the bus and gives up: it sees none in a mount
            # namespace of its own.
            shell = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                     'mount -t tmpfs none /run/systemd && exec "$@"', "sh"] + shell
        self.spawn(shell,
                   stdout=self.log("gnome-shell.log"), stderr=subprocess.STDOUT)
        from gi.repository import Gio
        self.Gio = Gio
        self.bus = wait_for("the session bus", lambda: Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None))
        wait_for("GNOME Shell's Eval", lambda: self.try_eval("global.context.unsafe_mode")
                 == "true")
        wait_for("GNOME Shell started", lambda: self.eval(
            "!Main.layoutManager._startingUp") is True)
        # Retried: early in the start some of this may not be there yet.
        wait_for("GNOME Shell's virtual input", lambda: self.try_eval("""(() => {
  Main.overview.hide();
  const Clutter = imports.gi.Clutter;
  const seat = Clutter.get_default_backend().get_default_seat();
  global._orvoPointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
  global._orvoKeys = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
  return true; })()""") == "true")
        wait_for("the overview hidden", lambda: self.eval("Main.overview.visible") is False)
        area = self.eval("(() => { const a = Main.layoutManager.getWorkAreaForMonitor(0);"
                         " return [a.x, a.y, a.width, a.height]; })()")
        self.work_area = tuple(area)
        self.screen = SCREEN

    def try_eval(self, code):
        try:
            reply = self.bus.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
                                       "Eval", self.GLib_variant(code), None,
                                       self.Gio.DBusCallFlags.NONE, 10000, None)
        except Exception as e:
            self.eval_error = str(e)
            return None
        ok, out = reply.unpack()
        self.eval_error = None if ok else out
        return out if ok else None

    def GLib_variant(self, code):
        from gi.repository import GLib
        return GLib.Variant("(s)", (code,))

    def eval(self, code):
        """The value of a JavaScript expression in the shell (through JSON)."""
        out = self.try_eval(code)
        if out is None:
            fail(f"GNOME Shell could not evaluate {code[:80]}: {self.eval_error}")
        return json.loads(out) if out else None

    def game_env(self, platform):
        # Mutter starts XWayland when the first X client connects.
        names = self.eval("[imports.gi.GLib.getenv('DISPLAY'),"
                          " imports.gi.GLib.getenv('XAUTHORITY')]")
        return {"QT_QPA_PLATFORM": "xcb" if platform == "xcb" else None, "DISPLAY": names[0],
                "XAUTHORITY": names[1]}

    def windows(self, pid):
        rows = self.eval(f"""(() => {{
  const ws = global.get_window_actors().map(a => a.meta_window)
      .filter(w => w.get_pid() === {pid});
  const order = global.display.sort_windows_by_stacking(ws);
  return ws.map(w => {{
    const f = w.get_frame_rect(), c = w.frame_rect_to_client_rect(f);
    const t = w.get_transient_for();
    return {{title: w.get_title(), f: [f.x, f.y, f.width, f.height],
             c: [c.x, c.y, c.width, c.height], focus: w.has_focus(), max: w.can_maximize(),
             stack: order.indexOf(w), transient: t ? t.get_title() : null,
             attached: w.is_attached_dialog(),
             csd: w.is_client_decorated ? w.is_client_decorated() : !w.decorated,
             x11: w.get_client_type() === imports.gi.Meta.WindowClientType.X11,
             id: w.get_id()}};
  }}); }})()""")
        found = []
        for r in rows:
            x, y, w, h = r["c"]
            if r["csd"]:
                # The client draws its own title bar inside the frame (Qt's
                # Wayland decorations): even borders, the rest on top.
                side = (w - 708) // 2 if r["title"] == CAPTION else 0
                if r["title"] == CAPTION:
                    x, w = x + side, w - 2 * side
                    y, h = y + h - 567 - side, 567
            found.append(Win(r["title"], x, y, w, h, r["focus"], r["max"], r["stack"],
                             {"path": "xcb" if r["x11"] else "wayland",
                              "transient_for": r["transient"], "attached": r["attached"],
                              "csd": r["csd"], "frame": r["f"], "id": r["id"]}))
        return found

    def click(self, x, y, button=1):
        self.eval(f"""(() => {{
  const Clutter = imports.gi.Clutter, t = imports.gi.GLib.get_monotonic_time();
  global._orvoPointer.notify_absolute_motion(t, {x}, {y});
  global._orvoPointer.notify_button(t + 1000, {button}, Clutter.ButtonState.PRESSED);
  global._orvoPointer.notify_button(t + 2000, {button}, Clutter.ButtonState.RELEASED);
  return true; }})()""")

    def point(self, x, y):
        self.eval(f"""(() => {{
  global._orvoPointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), {x}, {y});
  return true; }})()""")

    def key(self, name):
        self.eval(f"""(() => {{
  const Clutter = imports.gi.Clutter, t = imports.gi.GLib.get_monotonic_time();
  global._orvoKeys.notify_keyval(t, Clutter.KEY_{name}, Clutter.KeyState.PRESSED);
  global._orvoKeys.notify_keyval(t + 1000, Clutter.KEY_{name}, Clutter.KeyState.RELEASED);
  return true; }})()""")

    def close_window(self, win):
        self.eval(f"""(() => {{ for (const a of global.get_window_actors())
  if (a.meta_window.get_id() === {win.extra["id"]}) a.meta_window.delete(global.get_current_time());
  return true; }})()""")

    def shot(self):
        from gi.repository import GLib
        path = os.path.join(self.dir, "shot.png")
        self.bus.call_sync("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                           "org.gnome.Shell.Screenshot", "Screenshot",
                           GLib.Variant("(bbs)", (False, False, path)), None,
                           self.Gio.DBusCallFlags.NONE, 20000, None)
        with open(path, "rb") as f:
            return image_of(f.read(), "png")
