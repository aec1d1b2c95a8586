#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts pages with publish.py into folders that others can write and that meet what a
school's server meets: a link or a hard link waiting at a part's name (before the build or
while it runs), the folder swapped for another, a list that is not one, a file of the
school's in place of one of the page's, an overlay of two filesystems, another user's file
in a sticky folder, a full disk, a browser loading the page while it is updated, a kill at
each rename. Every byte that is not Dimerello's stays as it was, and the folder holds a
whole page of one build after each.

Usage: publish_test.py SOURCE_DIR [CASE...]"""
import fcntl
import hashlib
import os
import re
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import traceback

SOURCE = os.path.realpath(sys.argv[1])
PUBLISH = os.path.join(SOURCE, "packaging/web/publish.py")
LIST = "dimerello-files.txt"
PART = ".dimerello-part-"
# The program's files, named by what they hold (an earlier build's had Qt's loader).
FINGERPRINTED = re.compile(r"(dimerello|qtloader)-[0-9a-f]+\.(wasm|js|css)(\.br|\.gz)?")
AS_ROOT = os.geteuid() == 0
# A user without a home for the runs that root would not show: the sticky bit binds others.
BUILDER = 65534
ANOTHER = 65533
ENGLISH = dict(os.environ, LC_ALL="C.UTF-8")
ENGLISH.pop("LANGUAGE", None)
ITALIAN = dict(ENGLISH, LC_ALL="it_IT.UTF-8")

work = tempfile.mkdtemp()
os.chmod(work, 0o755)
mounts = []
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)
    return condition


def sha(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


made = 0


# What the page's build makes before assemble.py puts it together, as stand-ins: each file
# names its build, and index.html the files that assemble.py renames by what they hold.
MADE_INDEX = """<!doctype html>
<title>Dimerello</title>
<link rel="stylesheet" href="forms.css">
<link rel="stylesheet" href="page.css">
<link rel="preload" id="rules" href="dimerello_rules.wasm" as="fetch" crossorigin="anonymous">
<script src="page.js" defer></script>
<p>{tag}</p>
"""
MADE_FILES = ["page.js", "forms.css", "page.css", "dimerello_rules.wasm",
              "DimerelloSans-Regular.woff2", "DimerelloSans-Bold.woff2", "exercise.svg",
              "figure.svg", "close.svg", "icon.svg"]


def make_page(tag, extra=0):
    """A page made whole by assemble.py, from a stand-in build of a few bytes."""
    global made
    made += 1
    program = os.path.join(work, "program")
    os.makedirs(program, exist_ok=True)
    with open(os.path.join(program, "index.html"), "w") as file:
        file.write(MADE_INDEX.format(tag=tag))
    for name in MADE_FILES:
        with open(os.path.join(program, name), "wb") as file:
            file.write(f"{tag} {name}\n".encode()
                       + os.urandom(extra) * (name == "dimerello_rules.wasm"))
    for size in 180, 192, 512:
        with open(os.path.join(program, f"icon-{size}.png"), "w") as file:
            file.write(f"{tag}\n")
    page = os.path.join(work, "pages", str(made))
    subprocess.run(
        ["/usr/bin/python3", f"{SOURCE}/packaging/web/assemble.py", program, page,
         f"{SOURCE}/packaging/web", program, f"{SOURCE}/LICENSES/GPL-3.0-or-later.txt",
         f"{SOURCE}/README.md", "brotli", "gzip"],
        check=True, stdout=subprocess.DEVNULL)
    for path, folders, files in os.walk(os.path.join(work, "pages")):
        for name in folders + files:
            os.chmod(os.path.join(path, name), 0o755 if name in folders else 0o644)
    return page


# Runs publish.py as it is, or with a step of someone else's taken just before its first
# part is made: in the moment between the clean-up and the open.
BETWEEN = r"""
import os, runpy, sys
real_open = os.open
def meddled(name, flags, mode=0o777, *, dir_fd=None):
    if isinstance(name, str) and name.startswith(".dimerello-part-") and flags & os.O_CREAT:
        os.open = real_open
        exec(os.environ["MEDDLE"], {"os": os, "name": name, "dir_fd": dir_fd})
    return real_open(name, flags, mode, dir_fd=dir_fd)
os.open = meddled
sys.argv = sys.argv[1:]
runpy.run_path(sys.argv[0], run_name="__main__")
"""


def publish(page, site, user=None, meddle=None, env=ENGLISH, timeout=60):
    command = ["/usr/bin/python3", PUBLISH, page, site]
    if meddle:
        command[1:2] = ["-c", BETWEEN, PUBLISH]
        env = dict(env, MEDDLE=meddle)
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + command
    run = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    return run.returncode, run.stdout + run.stderr


def snapshot(path):
    """Every byte, mode and owner of a file or a folder's tree, links not followed."""
    seen = {}
    for top, folders, files in os.walk(path) if os.path.isdir(path) else [("", [], [path])]:
        for name in [""] * (top != "") + folders + files:
            full = os.path.join(top, name) if name else top
            info = os.lstat(full)
            what = [stat.filemode(info.st_mode), info.st_uid, info.st_size]
            if stat.S_ISLNK(info.st_mode):
                what.append(os.readlink(full))
            elif stat.S_ISREG(info.st_mode):
                what.append(sha(full))
            seen[os.path.relpath(full, path) if top else full] = what
    return seen


def listed(path):
    """A list's files by role."""
    roles = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            fields = line.split()
            if fields and not line.startswith("#"):
                role, digest, name = fields if len(fields) == 3 else ("page", None, fields[0])
                roles.setdefault(role, {})[name] = digest
    return roles


def whole_page(site, page, what, listed_as=None):
    """The folder holds the page of this one build, its files as the build made them, and
    besides only the server's dot files and the program of the build before, kept, as its
    list (or the copy of it named) says."""
    names = set(os.listdir(site))
    ours = set(os.listdir(page))
    listing = listed_as or os.path.join(site, LIST)
    if not check(os.path.isfile(listing), f"{what}: no list"):
        return
    roles = listed(listing)
    check(set(roles.get("page", {})) == ours, f"{what}: the list does not name the page's files")
    check(set(roles) <= {"page", "kept"}, f"{what}: the list names a build on its way in")
    other = sorted(name for name in ours if not os.path.isfile(os.path.join(site, name))
                   or os.path.islink(os.path.join(site, name))
                   or sha(os.path.join(site, name)) != sha(os.path.join(page, name)))
    check(not other, f"{what}: not the build's: {other}")
    unsaid = sorted(name for name in ours if name not in other
                    and roles.get("page", {}).get(name) != sha(os.path.join(page, name)))
    check(not unsaid, f"{what}: the list's SHA-256 is not the file's: {unsaid}")
    kept = set(roles.get("kept", {}))
    check(all(FINGERPRINTED.fullmatch(name) for name in kept), f"{what}: kept {kept}")
    check(len({re.sub(r"\..*", "", name.split("-")[1]) for name in kept}) <= 1,
          f"{what}: more than one earlier build kept")
    left = {name for name in names - ours - kept - {LIST} if not name.startswith(".")}
    check(not left, f"{what}: left in the folder: {left}")
    parts = [name for name in names if name.startswith(PART)]
    check(not parts, f"{what}: parts left: {parts}")


def fresh(name, *pages):
    """A folder with the server's .htaccess, and the pages put in it in turn."""
    site = os.path.join(work, "www", name)
    os.makedirs(site)
    with open(os.path.join(site, ".htaccess"), "w") as file:
        file.write("AddEncoding br .br\n")
    for page in pages:
        status, message = publish(page, site)
        if status:
            raise RuntimeError(f"no page in {site}: {message}")
    return site


def program_of(site):
    with open(os.path.join(site, "index.html")) as index:
        return re.search(r"dimerello-([0-9a-f]+)\.wasm", index.read())[1]


def mount(*arguments):
    subprocess.run(["mount", *arguments], check=True)
    mounts.insert(0, arguments[-1])


one, two, three = make_page("one"), make_page("two"), make_page("three")
cases = []


def case(run):
    cases.append(run)
    return run


@case
def links_at_a_part():
    """A link or a hard link at a part's name, to a file outside the folder that only its
    owner reads: left by someone before the build, or put there in the moment after the
    clean-up. The file stays as it was, mode and all, and the page goes in whole."""
    for kind in "link", "hard link":
        for when in "before", "between":
            what = f"a {kind} at a part's name, {when}"
            secret = os.path.join(work, f"secret {kind} {when}")
            with open(secret, "w") as file:
                file.write("the school's own\n")
            os.chmod(secret, 0o600)
            outside = snapshot(secret)
            site = fresh(f"{kind} {when}", one)
            make = (f"os.symlink({secret!r}, name, dir_fd=dir_fd)" if kind == "link"
                    else f"os.link({secret!r}, name, dst_dir_fd=dir_fd)")
            if when == "before":
                exec(make, {"os": os, "name": os.path.join(site, PART + "icon.svg"),
                            "dir_fd": None})
                status, message = publish(two, site)
                check(status == 0, f"{what}: the build failed: {message}")
                whole_page(site, two, what)
            else:
                status, message = publish(two, site, meddle=make)
                check(status == 1 and "could not be put in" in message
                      and "Traceback" not in message, f"{what}: {message}")
                whole_page(site, one, what)
                status, message = publish(two, site)
                check(status == 0, f"{what}: the next build failed: {message}")
                whole_page(site, two, f"{what}, the next build")
            check(snapshot(secret) == outside, f"{what}: the file outside the folder changed")


@case
def folder_moved():
    """The folder moved away while the build runs, and a link to another put at its name:
    the build goes on in the folder that it opened, and the other is not written."""
    site = fresh("moved", one)
    decoy = os.path.join(work, "decoy")
    os.makedirs(decoy)
    status, message = publish(two, site, meddle=(
        f"os.rename({site!r}, {site + ' moved'!r}); os.symlink({decoy!r}, {site!r})"))
    check(status == 0, f"a folder moved during the build: {message}")
    check(os.listdir(decoy) == [], f"a folder moved during the build: {os.listdir(decoy)}")
    whole_page(site + " moved", two, "a folder moved during the build")


@case
def lists_that_are_not():
    """What may wait at the list's name: a FIFO (which would hold the build, and the lock,
    for ever), a link, a NUL byte, a list saved as UTF-16, a huge file. The build refuses,
    says why and what to do, and nothing changes; once the list is deleted as it says, the
    page is known by its names and title, and updated."""
    for kind in "FIFO", "link", "NUL byte", "UTF-16", "huge":
        what = f"a list that is a {kind}"
        site = fresh(f"list {kind}", one)
        path = os.path.join(site, LIST)
        with open(path, "rb") as file:
            text = file.read()
        outside = os.path.join(work, f"list elsewhere {kind}")
        with open(outside, "wb") as file:
            file.write(text)
        os.unlink(path)
        if kind == "FIFO":
            os.mkfifo(path)
        elif kind == "link":
            os.symlink(outside, path)
        else:
            with open(path, "wb") as file:
                file.write({"NUL byte": text.replace(b"\n", b"\n\0", 1),
                            "UTF-16": text.decode().encode("utf-16"),
                            "huge": text + b"#" * (2 << 20)}[kind])
        before, elsewhere = snapshot(site), snapshot(outside)
        try:
            status, message = publish(two, site, timeout=20)
        except subprocess.TimeoutExpired:
            status, message = None, "it hung"
        check(status == 1 and "is not a list that Dimerello wrote" in message
              and f"delete {LIST}" in message and "Traceback" not in message,
              f"{what}: {message}")
        check(snapshot(site) == before, f"{what}: the folder changed")
        check(snapshot(outside) == elsewhere, f"{what}: the file that the link names changed")
        whole_page(os.path.join(site), one, what, listed_as=outside)
        os.unlink(path)
        status, message = publish(two, site)
        check(status == 0, f"{what}: deleted, the page was still refused: {message}")
        whole_page(site, two, f"{what}, deleted")
    site = fresh("list in Italian", one)
    with open(os.path.join(site, LIST), "a") as file:
        file.write("\0")
    status, message = publish(two, site, env=ITALIAN)
    check("non è un elenco scritto da Dimerello (contiene un byte nullo)" in message,
          f"a list with a NUL byte, in Italian: {message}")


@case
def school_file_in_place():
    """A file of the school's in place of one of the page's: the build names it and says
    what to do, and nothing changes; moved away, it stays the school's and the page goes
    in."""
    site = fresh("replaced", one, two)
    icon = os.path.join(site, "icon-192.png")
    os.unlink(icon)
    with open(icon, "w") as file:
        file.write("the school's own icon\n")
    before = snapshot(site)
    for env, told in ((ENGLISH, "are no longer as Dimerello wrote them (someone changed or "
                                "replaced them): icon-192.png. Nothing was changed there; "
                                "move them out of the folder, or delete them"),
                      (ITALIAN, "non sono più come li aveva scritti Dimerello (qualcuno li ha "
                                "modificati o sostituiti): icon-192.png.")):
        status, message = publish(three, site, env=env)
        check(status == 1 and told in message, f"a replaced file: {message}")
        check(snapshot(site) == before, "a replaced file: the folder changed")
    school = snapshot(icon)[icon]
    moved = os.path.join(work, "icon-192.png")
    os.rename(icon, moved)
    status, message = publish(three, site)
    check(status == 0, f"a replaced file moved away: {message}")
    check(snapshot(moved)[moved] == school, "a replaced file: the school's icon changed")
    whole_page(site, three, "a replaced file moved away")


@case
def waiting_for_another():
    """Another build holding the folder: this one says that it waits, and goes on after."""
    site = fresh("waiting", one)
    folder = os.open(site, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(folder, fcntl.LOCK_EX)
    waiting = subprocess.Popen(["/usr/bin/python3", PUBLISH, two, site], env=ENGLISH,
                               stderr=subprocess.PIPE, text=True)
    # A build that waits without a word is told by the time that it has not said it.
    said = select.select([waiting.stderr], [], [], 30)[0]
    told = waiting.stderr.readline() if said else "nothing"
    check("this one waits" in told, f"a build waiting for another: {told}")
    os.close(folder)
    check(waiting.wait(timeout=60) == 0, "a build waiting for another failed")
    whole_page(site, two, "a build waiting for another")


@case
def page_loading_during_an_update():
    """A browser that reads index.html while an update runs, and asks for the program that
    it names only once the update has finished, finds it there; the update after removes
    it."""
    site = fresh("loading", one)
    programs = [program_of(site)]
    for page in two, three, make_page("four"):
        finished = threading.Event()
        named = set()

        def browse():
            while not finished.is_set():
                with open(os.path.join(site, "index.html")) as index:
                    named.update(re.findall(r"dimerello-[0-9a-f]+\.(?:wasm|js|css)",
                                            index.read()))
        reader = threading.Thread(target=browse)
        reader.start()
        status, message = publish(page, site)
        finished.set()
        reader.join()
        check(status == 0 and named, f"a page loading during an update: {message}")
        gone = sorted(name for name in named if not os.path.isfile(os.path.join(site, name)))
        check(not gone, f"a page loading during an update did not find {gone}")
        whole_page(site, page, "a page loading during an update")
        programs.append(program_of(site))
        if len(programs) > 2:
            stayed = [name for name in os.listdir(site) if programs[-3] in name]
            check(not stayed, f"the program of two builds before stayed: {stayed}")


@case
def kill_at_each_rename():
    """A kill at each rename of an update: a browser sees a page that names files that are
    there, the files come in in the documented order (the program's, the service worker's,
    the rest, index.html's copies, index.html), and the next build leaves a whole page."""
    template = fresh("kill template", one)
    shutil.copytree(template, template + " counted", symlinks=True)
    count = subprocess.run(["strace", "-f", "-qq", "-e", "trace=renameat", "-o", "/dev/stdout",
                            "/usr/bin/python3", PUBLISH, two, template + " counted"],
                           capture_output=True, text=True, env=ENGLISH).stdout.count("renameat(")
    # Each file that the newer build changes, and the two lists.
    changed = [name for name in os.listdir(two) if not os.path.exists(os.path.join(one, name))
               or sha(os.path.join(one, name)) != sha(os.path.join(two, name))]
    check(count == len(changed) + 2, f"{count} renames for {len(changed)} files changed")
    newer = []
    for step in range(1, count + 1):
        site = template + f" killed {step}"
        shutil.copytree(template, site, symlinks=True)
        server = snapshot(os.path.join(site, ".htaccess"))
        subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e",
                        f"inject=renameat:signal=KILL:when={step}", "/usr/bin/python3", PUBLISH,
                        two, site], env=ENGLISH, capture_output=True)
        check(all(os.path.isfile(os.path.join(site, f"{kind}-{program_of(site)}.{end}"))
                  for kind, end in (("dimerello", "wasm"), ("dimerello", "js"),
                                    ("dimerello", "css"))),
              f"a kill at rename {step}: index.html names a program that is not there")
        newer.append([name for name in changed if not FINGERPRINTED.fullmatch(name)
                      and sha(os.path.join(site, name)) == sha(os.path.join(two, name))])
        after = three if step % 2 else two
        status, message = publish(after, site)
        check(status == 0, f"the build after a kill at rename {step}: {message}")
        whole_page(site, after, f"the build after a kill at rename {step}")
        check(snapshot(os.path.join(site, ".htaccess")) == server,
              f"a kill at rename {step}: the server's file changed")
        shutil.rmtree(site)
    # The fixed-name files as they came in, one rename after another.
    came = [name for before, after in zip(newer, newer[1:]) for name in after
            if name not in before]
    check(all(set(newer[i]) <= set(newer[i + 1]) for i in range(len(newer) - 1)),
          "a kill at a later rename left fewer new files")
    check(came[:3] == ["service-worker.js.br", "service-worker.js.gz", "service-worker.js"]
          and came[-3:] == ["index.html.br", "index.html.gz", "index.html"]
          and len(came) == len(set(came)) == len(newer[-1]),
          f"the fixed-name files came in out of order: {came}")


@case
def overlay_of_two_filesystems():
    """overlayfs with a read-only lower layer on the disk and its upper layer in RAM: the
    folder and its files report the devices of their own layers, all one mount."""
    lower = fresh("overlay lower", one)
    layers = os.path.join(work, "ram")
    os.makedirs(layers)
    mount("-t", "tmpfs", "tmpfs", layers)
    os.makedirs(os.path.join(layers, "upper"))
    os.makedirs(os.path.join(layers, "work"))
    merged = os.path.join(work, "www", "overlay")
    os.makedirs(merged)
    mount("-t", "overlay", "overlay", "-o",
          f"lowerdir={lower},upperdir={layers}/upper,workdir={layers}/work", merged)
    for page in two, three:
        status, message = publish(page, merged)
        check(status == 0, f"an overlay of two filesystems: {message}")
        whole_page(merged, page, "an overlay of two filesystems")


@case
def sticky_folder():
    """A sticky folder that anyone writes, with one of the page's files another user's: the
    build, not root, names it before it changes anything, at every run."""
    site = os.path.join(work, "www", "sticky")
    os.makedirs(site)
    os.chmod(site, 0o1777)
    status, message = publish(one, site, user=BUILDER)
    check(status == 0, f"a sticky folder: {message}")
    os.chown(os.path.join(site, "icon-192.png"), ANOTHER, ANOTHER)
    before = snapshot(site)
    for run in 1, 2:
        status, message = publish(two, site, user=BUILDER)
        check(status == 1 and "belong to another user: icon-192.png." in message,
              f"a sticky folder, run {run}: {message}")
        check(snapshot(site) == before, f"a sticky folder, run {run}: the folder changed")
    status, message = publish(two, site, user=BUILDER, env=ITALIAN)
    check("appartengono a un altro utente: icon-192.png." in message,
          f"a sticky folder, in Italian: {message}")
    whole_page(site, one, "a sticky folder")
    os.chown(os.path.join(site, "icon-192.png"), BUILDER, BUILDER)
    status, message = publish(two, site, user=BUILDER)
    check(status == 0, f"a sticky folder, the file the builder's again: {message}")
    whole_page(site, two, "a sticky folder, the file the builder's again")


@case
def full_disk():
    """A disk that fills: a first page into a new folder leaves no folder and no half page;
    an update leaves the folder as it was, with or without a list, and says so truly."""
    small = os.path.join(work, "small")
    os.makedirs(small)
    mount("-t", "tmpfs", "-o", "size=1m", "tmpfs", small)
    large = make_page("large", 1100000)
    before = snapshot(small)
    status, message = publish(large, os.path.join(small, "www", "new"))
    check(status == 1 and "No space left on device" in message
          and "The folder, which this build had made, was removed." in message,
          f"a first page that fills the disk: {message}")
    check(snapshot(small) == before, "a first page that fills the disk left something")
    for kind, told in (("empty", "Nothing was changed there."),
                       ("with its list", "The page that was there is still there, as it was."),
                       ("from before the list",
                        "The page that was there is still there, as it was.")):
        site = os.path.join(small, kind)
        os.makedirs(site)
        if kind != "empty":
            status, message = publish(one, site)
            check(status == 0, f"a small disk: {message}")
        if kind == "from before the list":
            os.unlink(os.path.join(site, LIST))
        before = snapshot(site)
        status, message = publish(large, site)
        check(status == 1 and "No space left on device" in message and told in message,
              f"an update {kind} that fills the disk: {message}")
        check(snapshot(site) == before, f"an update {kind} that fills the disk: changed")
        status, message = publish(two, site)
        check(status == 0, f"an update {kind} with room: {message}")
        whole_page(site, two, f"an update {kind} with room")
        shutil.rmtree(site)


@case
def disk_full_at_each_write():
    """The disk full at each write of a first page into a new folder and of an update: what
    the message says is what is there, and the next build puts a whole page in."""
    for kind in "a first page", "an update":
        folder = os.path.join(work, "www", f"full at each write, {kind}")
        if kind == "an update":
            site = fresh(os.path.join(folder, "page"), one)
        else:
            os.makedirs(folder)
            site = os.path.join(folder, "new", "page")
        before = snapshot(folder)
        if kind == "a first page":
            # The disk full as the second of the new folders is made.
            run = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=mkdir",
                                  "-e", "inject=mkdir:error=ENOSPC:when=2",
                                  "/usr/bin/python3", PUBLISH, two, site],
                                 env=ENGLISH, capture_output=True, text=True)
            check(run.returncode == 1 and "Nothing was changed there." in run.stderr,
                  f"{kind}, the disk full as its folders are made: {run.stderr}")
            check(snapshot(folder) == before, f"{kind}, the disk full as its folders are made")
        step = 0
        while True:
            step += 1
            run = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write",
                                  "-e", f"inject=write:error=ENOSPC:when={step}",
                                  "/usr/bin/python3", PUBLISH, two, site],
                                 env=ENGLISH, capture_output=True, text=True)
            if run.returncode == 0:
                break
            what = f"{kind}, the disk full at write {step}"
            check("No space left on device" in run.stderr, f"{what}: {run.stderr}")
            told = {"The folder, which this build had made, was removed.": kind == "a first page",
                    "The page that was there is still there, as it was.": kind == "an update"}
            check([text for text, right in told.items() if text in run.stderr and right],
                  f"{what}: {run.stderr}")
            check(snapshot(folder) == before, f"{what}: the folder changed")
            if step > 100:
                check(False, f"{kind}: more than 100 writes")
                break
        # Each file that the build writes, and the two lists, once each at least.
        written = [name for name in os.listdir(two) if kind == "a first page"
                   or not os.path.exists(os.path.join(one, name))
                   or sha(os.path.join(one, name)) != sha(os.path.join(two, name))]
        check(step - 1 >= len(written) + 2, f"{kind}: only {step - 1} writes met a full disk")
        whole_page(site, two, f"{kind}, once there was room")


ROOT_ONLY = {overlay_of_two_filesystems, sticky_folder, full_disk}
try:
    for run in cases:
        if sys.argv[2:] and run.__name__ not in sys.argv[2:]:
            continue
        if run in ROOT_ONLY and not AS_ROOT:
            print(f"({run.__name__} not tried: it needs root)")
            continue
        try:
            run()
        except Exception:
            check(False, f"{run.__name__}: {traceback.format_exc()}")
finally:
    for path in mounts:
        subprocess.run(["umount", "--lazy", path])
    shutil.rmtree(work)
if failures:
    raise SystemExit(f"{len(failures)} checks failed")
print("the page went in whole, and nothing else changed")
