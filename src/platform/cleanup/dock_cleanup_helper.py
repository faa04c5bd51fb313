#!/usr/bin/python3
# Veyra's cleanup helper. Veyra starts it at every launch. A bundle install passes its own process id
# and the path of its bundle; the helper then outlives Veyra, and when the bundle disappears (moved to
# the Trash, deleted) it stops Veyra if Veyra still runs and removes what would otherwise point at
# nothing. After a normal quit with the bundle in place it waits about five seconds and exits without
# touching anything. Any copy (package or bundle) also has it sweep, once, what an earlier removal left
# behind while Veyra was not running.
#
# A file is deleted only when it is provably Veyra's own: it sits where Veyra writes its entries
# (its desktop-file ID in the user's applications folder, its autostart entry) and its command runs
# the removed bundle's own program. A name or a command that merely looks like Veyra's proves nothing.
# Pins (GNOME favourites, Plank items, Plasma panel launchers) go only when they name Veyra's
# desktop-file ID or point into the removed bundle, and only when they would point at nothing.
#
# usage: dock_cleanup_helper.py PID BUNDLE_PATH
#        dock_cleanup_helper.py --sweep

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

DESKTOP_ID = "local.qol.vorela.desktop"
# Where the login item has been written, by older and newer copies.
AUTOSTART_NAMES = ("veyra.desktop", DESKTOP_ID)
BUNDLE_PROGRAM = os.path.join("Contents", "MacOS", "veyra")
PLASMA_APPLETS = "plasma-org.kde.plasma.desktop-appletsrc"
LOOP_SECONDS = 0.3
AFTER_EXIT_CHECKS = 20
AFTER_EXIT_SECONDS = 0.25
CLEAR_FIRST_WAIT = 0.4
CLEAR_TRIES = 4
CLEAR_RETRY_WAIT = 0.8
ENTRY_READ_LIMIT = 256 * 1024
CONFIG_READ_LIMIT = 4 * 1024 * 1024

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
    """The keys of a desktop entry's main group (or a Plank item's), or None."""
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


def unescape_value(value):
    """A desktop entry string value with its escapes (\\s, \\n, \\t, \\r, \\\\) undone."""
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            i += 1
            c = {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(value[i], value[i])
        out.append(c)
        i += 1
    return "".join(out)


def exec_arguments(exec_value):
    """The arguments of an Exec value: words split at blanks, double quotes removed with the
    backslash escapes inside them undone, "%%" read as "%" inside quotes and out."""
    text = unescape_value(exec_value)
    args, word, in_word, quoted, i = [], [], False, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\" and i + 1 < len(text):
                i += 1
                word.append(text[i])
            elif c == "%" and i + 1 < len(text) and text[i + 1] == "%":
                word.append("%")
                i += 1
            elif c == '"':
                quoted = False
            else:
                word.append(c)
        elif c == '"':
            quoted, in_word = True, True
        elif c in " \t\n":
            if in_word:
                args.append("".join(word))
                word, in_word = [], False
        elif c == "%" and i + 1 < len(text) and text[i + 1] == "%":
            word.append("%")
            in_word = True
            i += 1
        else:
            word.append(c)
            in_word = True
        i += 1
    if quoted:
        return []  # a quote left open: no command can be told from it
    if in_word:
        args.append("".join(word))
    return args


def entry_program(fields):
    """The program an entry's command runs (its first argument), or ""."""
    args = exec_arguments((fields or {}).get("Exec", ""))
    return args[0] if args else ""


def canonical(path):
    """An absolute path with ".", ".." and the links of the parts that still exist resolved."""
    return os.path.realpath(os.path.normpath(path))


def bundle_program(bundle):
    return os.path.join(canonical(bundle), BUNDLE_PROGRAM)


def is_inside(path, bundle):
    """Whether `path` is the bundle or lies in it, compared part by part."""
    if not os.path.isabs(path):
        return False
    path, root = canonical(path), canonical(bundle)
    return path == root or path.startswith(root.rstrip("/") + "/")


def runs_bundle(fields, bundle):
    """Whether an entry's command runs the bundle's own program."""
    program = entry_program(fields)
    return os.path.isabs(program) and canonical(program) == bundle_program(bundle)


def gone_bundle_of(fields):
    """The bundle an entry's command runs the program of, when that bundle no longer exists: the
    program is "<x>.app/Contents/MacOS/veyra", nothing is at "<x>.app" and its folder is there (so a
    bundle on a drive that is not mounted now is not taken for a removed one)."""
    program = entry_program(fields)
    if not os.path.isabs(program):
        return None
    program = os.path.normpath(program)
    bundle = program[: -len(BUNDLE_PROGRAM) - 1] if program.endswith("/" + BUNDLE_PROGRAM) else ""
    if not bundle.lower().endswith(".app") or os.path.basename(bundle).startswith("."):
        return None
    if os.path.lexists(bundle) or not os.path.isdir(os.path.dirname(bundle)):
        return None
    return bundle


def entry_works(path):
    """Whether the entry at `path` still starts an existing program."""
    program = entry_program(read_entry(path))
    if not program:
        return False
    if "/" not in program:
        return shutil.which(program) is not None
    return os.path.isabs(program) and os.path.isfile(program) and os.access(program, os.X_OK)


def own_entries():
    """The places where Veyra writes entries of its own: its menu entry and its login item."""
    places = [os.path.join(data_home(), "applications", DESKTOP_ID)]
    places += [os.path.join(config_home(), "autostart", name) for name in AUTOSTART_NAMES]
    return places


def id_is_served():
    """Whether some entry of Veyra's desktop-file ID still starts an existing program (a package
    install, another bundle), so pins naming the ID still open Veyra."""
    return any(entry_works(os.path.join(base, "applications", DESKTOP_ID)) for base in [data_home()] + data_dirs())


def file_url_path(url):
    split = urllib.parse.urlsplit(url)
    if split.scheme != "file":
        return ""
    return urllib.parse.unquote(split.path)


def atomic_replace(path, data, was):
    """Replaces the file at `path` (a link's target, in the target's folder) with `data`, keeping its
    mode; the file is either the old one or the new one at every moment. Answers False, changing
    nothing, when the file no longer holds `was` (its owner wrote it meanwhile)."""
    target = os.path.realpath(path)
    folder = os.path.dirname(target)
    mode = os.stat(target).st_mode & 0o7777
    fd, temp = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fchmod(f.fileno(), mode)
            os.fsync(f.fileno())
        with open(target, "rb") as f:
            if f.read(len(was) + 1) != was:
                os.unlink(temp)
                return False
        os.replace(temp, target)
        return True
    except BaseException:
        try:
            os.unlink(temp)
        except OSError:
            pass
        raise


class Sweep:
    """One cleanup after a removal. `bundles` are the removed bundles; `running` is the bundle of the
    copy that runs now, which (re)writes Veyra's menu entry itself, so its desktop-file ID stays served."""

    def __init__(self, bundles=(), running=None):
        self.bundles = list(bundles)
        self.running = running
        self.said_no_favourites = False

    def points_into_removed(self, path):
        return any(is_inside(path, b) for b in self.bundles)

    def id_is_dead(self):
        return self.running is None and not id_is_served()

    def stale_entries(self):
        """Veyra's own entries whose command runs a removed bundle's program."""
        found = []
        for path in own_entries():
            if self.running is not None and os.path.dirname(path) == os.path.join(data_home(), "applications"):
                continue  # the running bundle writes this one over with its own
            fields = read_entry(path)
            if fields is not None and any(runs_bundle(fields, b) for b in self.bundles):
                found.append(path)
        return found

    def pin_is_dead(self, url_or_id):
        """A pin (a desktop-file ID, a file URL or a path) that names Veyra's ID or points into a
        removed bundle, and would open nothing now."""
        if url_or_id == DESKTOP_ID:
            return self.id_is_dead()
        path = file_url_path(url_or_id) if "://" in url_or_id else url_or_id
        if not os.path.isabs(path):
            return False
        if self.points_into_removed(path):
            return True
        if os.path.basename(path) != DESKTOP_ID:
            return False
        if self.running is not None and canonical(path) == canonical(os.path.join(data_home(), "applications", DESKTOP_ID)):
            return False  # the running bundle writes this entry over with its own
        return not entry_works(path)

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
        # GNOME's favourites are desktop-file IDs only.
        keep = [a for a in apps if not (a == DESKTOP_ID and self.id_is_dead())]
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
        log("removed gnome favourite %s" % DESKTOP_ID if ok else "could not change gnome favourites")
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
                if launcher and self.pin_is_dead(launcher):
                    items.append(path)
        return items

    def plasma_launchers(self, dry):
        """Drops the dead launchers from the Plasma panels' "launchers=" values; every other byte of
        the file stays as it was. Answers (changed, dead launchers still present)."""
        path = os.path.join(config_home(), PLASMA_APPLETS)
        try:
            if not os.path.isfile(path):
                return False, False
            with open(path, "rb") as f:
                data = f.read(CONFIG_READ_LIMIT + 1)
        except OSError:
            return False, False
        if len(data) > CONFIG_READ_LIMIT:
            return False, False
        lines = data.splitlines(keepends=True)
        dropped = 0
        for n, line in enumerate(lines):
            body = line.rstrip(b"\r\n")
            key, eq, value = body.partition(b"=")
            if not eq or key.strip() != b"launchers":
                continue
            items = value.split(b",")
            keep = [i for i in items if not self.plasma_item_is_dead(i)]
            if len(keep) != len(items):
                dropped += len(items) - len(keep)
                lines[n] = key + eq + b",".join(keep) + line[len(body):]
        if not dropped:
            return False, False
        if dry:
            return False, True
        try:
            if not atomic_replace(path, b"".join(lines), data):
                log("plasma launchers changed meanwhile, left for the next pass")
                return False, True
        except OSError as error:
            log("could not change plasma launchers: %s" % error.strerror)
            return False, True
        log("removed %d plasma launcher(s)" % dropped)
        return True, False

    def plasma_item_is_dead(self, item):
        text = item.decode("utf-8", "replace").strip()
        if text.startswith("applications:"):
            return self.pin_is_dead(text[len("applications:"):])
        return text.startswith("file:") and self.pin_is_dead(text)

    def pass_once(self, dry=False):
        """Removes every stale entry and dead pin once; answers (changed, stale or dead ones still present)."""
        changed = False
        present = False
        entries = self.stale_entries()
        # The entries go first: whether a pin by desktop-file ID still opens something depends on them.
        for path in entries:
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
        did, left = self.plasma_launchers(dry)
        changed, present = changed or did, present or left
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
        try:
            changed, _ = sweep.pass_once()
            _, present = sweep.pass_once(dry=True)
        except Exception as error:  # whatever a file held, Veyra must still be stopped
            log("cleanup failed: %r" % error)
            return
        if not changed and not present:
            return
        time.sleep(CLEAR_RETRY_WAIT)


def removed_bundles():
    """The bundles that Veyra's own entries still run but that are gone."""
    bundles = []
    for path in own_entries():
        bundle = gone_bundle_of(read_entry(path))
        if bundle and bundle not in bundles:
            bundles.append(bundle)
    return bundles


def sweep_leftovers(bundles, running):
    """What an earlier removal left while no helper was watching: cleaned once, without waiting."""
    if not bundles:
        return
    log("left from removed bundle(s) %s" % ", ".join(bundles))
    try:
        Sweep(bundles, running).pass_once()
    except Exception as error:  # the watch that follows must go on whatever this met
        log("sweep failed: %r" % error)
    log("swept leftovers")


class Program:
    """Veyra's process, held by a pidfd where the system has them, so neither the existence check nor
    signal 15 can reach another process that took the same id after Veyra ended."""

    def __init__(self, pid):
        self.pid = pid
        self.fd = None
        try:
            self.fd = os.pidfd_open(pid)
        except (AttributeError, OSError):
            pass

    def alive(self):
        try:
            if self.fd is not None:
                signal.pidfd_send_signal(self.fd, 0)
            else:
                os.kill(self.pid, 0)
            return True
        except PermissionError:
            return True
        except OSError:
            return False

    def terminate(self):
        if self.fd is not None:
            signal.pidfd_send_signal(self.fd, signal.SIGTERM)
        else:
            os.kill(self.pid, signal.SIGTERM)


def remove_own_script():
    # Python has read this file; it is of no further use.
    script = os.path.abspath(sys.argv[0])
    if os.path.basename(script).startswith("veyra-dock-cleanup-"):
        try:
            os.unlink(script)
        except OSError:
            pass


def main():
    global log_file
    if len(sys.argv) == 2 and sys.argv[1] == "--sweep":
        # A copy without a bundle of its own (a package install) only sweeps, and is done at once.
        remove_own_script()
        bundles = removed_bundles()
        if bundles:  # the common start finds nothing, and writes nothing
            log_file = open_log()
            sweep_leftovers(bundles, None)
            log("done sweep")
        return 0
    if len(sys.argv) != 3:
        return 2
    try:
        pid = int(sys.argv[1])
    except ValueError:
        return 2
    bundle = sys.argv[2]
    remove_own_script()

    # Out of Veyra's session and process group, so whatever ends Veyra does not end the helper.
    if os.fork() > 0:
        os._exit(0)
    os.setsid()
    signal.signal(signal.SIGHUP, signal.SIG_IGN)

    log_file = open_log()
    log("start pid=%s bundle=%s" % (pid, bundle))
    sweep_leftovers(removed_bundles(), bundle)
    trashed = False
    sweep = Sweep([bundle])
    program = Program(pid)
    while True:
        running = program.alive()
        if not os.path.lexists(bundle):
            trashed = True
            log("bundle gone alive=%s" % running)
            clear_tiles(sweep)
            if running:
                try:
                    program.terminate()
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

    log("done trashed=%s" % trashed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
