#!/usr/bin/python3
# Veyra's cleanup helper. Veyra starts it at every launch with its own process id and the path of its
# bundle; it outlives Veyra. When the bundle disappears (moved to the Trash, deleted) it stops Veyra
# if Veyra still runs and removes what would otherwise point at nothing: Veyra's entries in the
# desktop's menu, its GNOME Shell favourite, its Plank launchers and its autostart file. After a
# normal quit with the bundle in place it waits about five seconds and exits without touching anything.
#
# usage: dock_cleanup_helper.py PID BUNDLE_PATH

import os
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

IDENTIFIER_ENTRY = "local.qol.vorela.desktop"
PRODUCT = "Veyra"
LOOP_SECONDS = 0.3
AFTER_EXIT_CHECKS = 20
AFTER_EXIT_SECONDS = 0.25
CLEAR_FIRST_WAIT = 0.4
CLEAR_TRIES = 4
CLEAR_RETRY_WAIT = 0.8
ENTRY_READ_LIMIT = 256 * 1024

log_file = None


def log(line):
    if log_file is None:
        return
    try:
        log_file.write(line + "\n")
        log_file.flush()
    except OSError:
        pass


def open_log():
    # A private folder of the user's own; the log is never opened through a link, so nobody can make
    # the helper append to another file.
    home = os.environ.get("HOME", "")
    state = os.environ.get("XDG_STATE_HOME", "")
    if not os.path.isabs(state):
        state = os.path.join(home, ".local", "state") if os.path.isabs(home) else ""
    folder = os.path.join(state, "Vorela") if state else ""
    if not folder:
        runtime = os.environ.get("XDG_RUNTIME_DIR", "")
        folder = os.path.join(runtime, "Vorela") if os.path.isabs(runtime) else ""
    if not folder:
        return None
    try:
        os.makedirs(folder, mode=0o700, exist_ok=True)
        fd = os.open(os.path.join(folder, "veyra-dock-helper.log"),
                     os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        return os.fdopen(fd, "a", encoding="utf-8", errors="replace")
    except OSError:
        return None


def config_home():
    value = os.environ.get("XDG_CONFIG_HOME", "")
    return value if os.path.isabs(value) else os.path.join(os.environ.get("HOME", "/"), ".config")


def data_home():
    value = os.environ.get("XDG_DATA_HOME", "")
    return value if os.path.isabs(value) else os.path.join(os.environ.get("HOME", "/"), ".local", "share")


def data_dirs():
    value = os.environ.get("XDG_DATA_DIRS", "") or "/usr/local/share:/usr/share"
    return [d for d in value.split(":") if os.path.isabs(d)]


def read_entry(path):
    """The untranslated Name and the places of a desktop entry (Exec, TryExec), or None."""
    try:
        if not os.path.isfile(path):  # a FIFO or a folder would block or mislead the reader
            return None
        with open(path, "rb") as f:
            text = f.read(ENTRY_READ_LIMIT).decode("utf-8", "replace")
    except OSError:
        return None
    fields = {}
    group = None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("["):
            group = line
            continue
        if group not in ("[Desktop Entry]", "[PlankDockItemPreferences]") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        fields.setdefault(key.strip(), value.strip())
    return fields


def is_ours(entry_id, name, places):
    """Ours: Veyra's identifier, the label "Veyra" or "Veyra <more>", or a place inside a Veyra bundle."""
    if entry_id == IDENTIFIER_ENTRY:
        return True
    if name == PRODUCT or name.startswith(PRODUCT + " "):
        return True
    for place in places:
        if "Veyra.app" in place or (PRODUCT in place and ".app" in place):
            return True
    return False


def entry_is_ours(path, entry_id):
    fields = read_entry(path) or {}
    places = [fields.get("Exec", ""), fields.get("TryExec", "")]
    return is_ours(entry_id, fields.get("Name", ""), places)


def menu_entries():
    """The user's own desktop entries that are ours: (path, desktop-file ID)."""
    found = []
    root = os.path.join(data_home(), "applications")
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(".desktop"):
                continue
            path = os.path.join(folder, name)
            entry_id = os.path.relpath(path, root).replace(os.sep, "-")
            if entry_is_ours(path, entry_id):
                found.append((path, entry_id))
    return found


def entry_path_for_id(entry_id):
    for base in [data_home()] + data_dirs():
        path = os.path.join(base, "applications", entry_id)
        if os.path.isfile(path):
            return path
    return None


class Sweep:
    """What one strip pass knows: the desktop-file IDs that are ours, remembered across passes, since an
    entry removed in one pass can no longer be read to recognise its favourite in the next."""

    def __init__(self):
        self.our_ids = {IDENTIFIER_ENTRY}
        self.said_no_favourites = False

    def id_is_ours(self, entry_id):
        if entry_id in self.our_ids:
            return True
        path = entry_path_for_id(entry_id)
        if path and entry_is_ours(path, entry_id):
            self.our_ids.add(entry_id)
            return True
        return False

    def favourites(self):
        gsettings = shutil.which("gsettings")
        if not gsettings:
            return None, gsettings
        try:
            result = subprocess.run([gsettings, "get", "org.gnome.shell", "favorite-apps"],
                                    capture_output=True, text=True, timeout=10)
        except (OSError, subprocess.SubprocessError):
            return None, gsettings
        if result.returncode != 0:
            return None, gsettings
        return parse_string_array(result.stdout), gsettings

    def strip_favourites(self, dry):
        apps, gsettings = self.favourites()
        if apps is None:
            if not dry and not self.said_no_favourites:
                self.said_no_favourites = True
                log("skip gnome favourites: " + ("no org.gnome.shell settings" if gsettings else "gsettings not found"))
            return False, False
        keep = [a for a in apps if not self.id_is_ours(a)]
        if len(keep) == len(apps):
            return False, False
        if dry:
            return False, True
        try:
            result = subprocess.run([gsettings, "set", "org.gnome.shell", "favorite-apps", format_string_array(keep)],
                                    capture_output=True, text=True, timeout=10)
            ok = result.returncode == 0
        except (OSError, subprocess.SubprocessError):
            ok = False
        log("removed gnome favourites %s" % ", ".join(a for a in apps if a not in keep) if ok
            else "could not change gnome favourites")
        return ok, not ok

    def plank_items(self):
        items = []
        plank = os.path.join(config_home(), "plank")
        try:
            docks = sorted(os.listdir(plank))
        except OSError:
            return items
        for dock in docks:
            folder = os.path.join(plank, dock, "launchers")
            try:
                names = sorted(os.listdir(folder))
            except OSError:
                continue
            for name in names:
                if not name.endswith(".dockitem"):
                    continue
                path = os.path.join(folder, name)
                launcher = (read_entry(path) or {}).get("Launcher", "")
                target = urllib.parse.unquote(urllib.parse.urlsplit(launcher).path) if launcher else ""
                entry_id = os.path.basename(target)
                ours = False
                if target.endswith(".desktop"):
                    ours = self.id_is_ours(entry_id) or entry_is_ours(target, entry_id)
                ours = ours or is_ours("", "", [launcher, target])
                if ours:
                    items.append(path)
        return items

    def pass_once(self, dry=False):
        """Removes every item of ours once; answers (changed, ours still present)."""
        changed = False
        present = False
        entries = menu_entries()
        for _, entry_id in entries:
            self.our_ids.add(entry_id)
        did, left = self.strip_favourites(dry)
        changed, present = changed or did, present or left
        for path in self.plank_items():
            if dry:
                present = True
                continue
            try:
                os.unlink(path)
                log("removed plank launcher %s" % path)
                changed = True
            except OSError as error:
                log("could not remove plank launcher %s: %s" % (path, error.strerror))
                present = True
        for path, _ in entries:
            if dry:
                present = True
                continue
            try:
                os.unlink(path)
                log("removed desktop entry %s" % path)
                changed = True
            except OSError as error:
                log("could not remove desktop entry %s: %s" % (path, error.strerror))
                present = True
        return changed, present


def parse_string_array(text):
    """GVariant text of an array of strings ("['a.desktop', 'b.desktop']", "@as []") as a list."""
    text = text.strip()
    if text.startswith("@as"):
        text = text[3:].strip()
    if not (text.startswith("[") and text.endswith("]")):
        return None
    items, i, body = [], 1, text
    while i < len(body) - 1:
        c = body[i]
        if c in "'\"":
            quote, i, value = c, i + 1, []
            while i < len(body) and body[i] != quote:
                if body[i] == "\\" and i + 1 < len(body):
                    i += 1
                value.append(body[i])
                i += 1
            items.append("".join(value))
        i += 1
    return items


def format_string_array(items):
    if not items:
        return "@as []"
    quoted = ("'" + s.replace("\\", "\\\\").replace("'", "\\'") + "'" for s in items)
    return "[" + ", ".join(quoted) + "]"


def clear_tiles(sweep):
    time.sleep(CLEAR_FIRST_WAIT)
    for _ in range(CLEAR_TRIES):
        changed, _ = sweep.pass_once()
        _, present = sweep.pass_once(dry=True)
        if not changed and not present:
            return
        time.sleep(CLEAR_RETRY_WAIT)


def remove_login_item():
    folder = os.path.join(config_home(), "autostart")
    try:
        names = sorted(os.listdir(folder))
    except OSError:
        log("no autostart folder")
        return
    for name in names:
        path = os.path.join(folder, name)
        if name.endswith(".desktop") and entry_is_ours(path, name):
            try:
                os.unlink(path)
                log("removed login item %s" % path)
            except OSError as error:
                log("could not remove login item %s: %s" % (path, error.strerror))


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except PermissionError:
        return True
    except OSError:
        return False


def main():
    global log_file
    if len(sys.argv) != 3:
        return 2
    try:
        pid = int(sys.argv[1])
    except ValueError:
        return 2
    bundle = sys.argv[2]
    # Python has read this file; it is of no further use.
    script = os.path.abspath(sys.argv[0])
    if os.path.basename(script).startswith("veyra-dock-cleanup-"):
        try:
            os.unlink(script)
        except OSError:
            pass

    # Out of Veyra's session and process group, so whatever ends Veyra does not end the helper.
    if os.fork() > 0:
        os._exit(0)
    os.setsid()
    signal.signal(signal.SIGHUP, signal.SIG_IGN)

    log_file = open_log()
    log("start pid=%s bundle=%s" % (pid, bundle))
    trashed = False
    sweep = Sweep()
    while True:
        running = alive(pid)
        if not os.path.lexists(bundle):
            trashed = True
            log("bundle gone alive=%s" % running)
            clear_tiles(sweep)
            if running:
                try:
                    os.kill(pid, signal.SIGTERM)
                    log("sent signal 15 to %s" % pid)
                except OSError:
                    pass
            break
        if not running:
            log("process exited, waiting for bundle")
            for _ in range(AFTER_EXIT_CHECKS):
                time.sleep(AFTER_EXIT_SECONDS)
                if not os.path.lexists(bundle):
                    trashed = True
                    log("bundle gone after exit")
                    clear_tiles(sweep)
                    break
            break
        time.sleep(LOOP_SECONDS)

    if trashed:
        remove_login_item()
    log("done trashed=%s" % trashed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
