#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts a page made by assemble.cmake into the folder that a web server serves.

Usage: publish.py PAGE SITE

The folder may be new, empty, or hold an earlier Dimerello page beside the server's own
files (any name that begins with a dot: .htaccess, .well-known/, ...). Only files that a
Dimerello build wrote there are ever changed or removed: each build leaves in the folder
the list of its files, each with the SHA-256 of what it wrote, and the next one changes
only files that the list names and that still hold what it says. The folder itself is
never moved or removed (but one that a failed first build made), so it may be a mount
point, and nothing is written beside it.

Others may write the folder too (a school's other users, a web application): every step
is taken on the folder that was opened at the start, whatever its path comes to name, and
no name is ever followed as a link or written into; each new file is made under a name of
its own that nothing else holds. Before anything changes, the folder is judged as it
really is: any file that is not Dimerello's, or not as Dimerello wrote it, or that this
build may not replace (another user's in a sticky folder), is named and nothing changes.

An update, one build at a time (a second one says so and waits), as a browser reading the
folder sees it at each step:
1. What a killed build left on its way in goes. Each new file is written whole on the disk
   as .dimerello-part-NAME, and so are the two lists: the one for the update (every file of
   the folder's builds and of the new one) and the one for after it. Files that already
   hold what the new build has are left as they are. The browser sees the older page. A
   full disk or an unreadable file stops the build here: the parts go, the folder is as it
   was (a folder that this build made goes too), and the build says why.
2. The update's list is renamed into place. The browser sees the older page.
3. The new program's files, named by what they hold (dimerello-HASH.wasm/.js/.css, their
   .br and .gz; an earlier build's also had qtloader-HASH.js), are renamed into place. The
   browser sees the older page; nothing names the new files yet.
4. The service worker's copies (service-worker.js.br, .gz), then service-worker.js. A
   browser may now get the newer worker beside the older page (the worker copes with a
   page of another build); the older page still finds its own program.
5. The other files: the web app manifest and its copies, the icons, the licences.
6. index.html.br, index.html.gz, then index.html. From each one on, a browser asking for
   it gets the newer page, whose files are all there. A page that a browser began to load
   before still finds its program: the older build's program files stay.
7. The files of the build before the older one go, and any other file of the older build
   that the newer one has not.
8. The list for after the update is renamed into place: it names the newer build's files
   and, as kept for pages still loading, the older build's program files, which the next
   update removes. At most two builds' programs are there between updates.
A build killed at any step leaves a page that names files that are there; the next build
puts a whole page in place and removes what the killed one left.
"""
import errno
import fcntl
import hashlib
import os
import re
import stat
import sys

LIST = "dimerello-files.txt"
LIST_HEADING = (
    "# The files of the Dimerello page in this folder, which its next build replaces.\n"
    "# Each line: page (a file of the page), kept (a program file of the build before it,\n"
    "# kept for pages still loading it) or coming (a file of a build being put in place),\n"
    "# the SHA-256 of what the build wrote, the file's name.\n")
# No list that a build writes comes near this: anything larger is not one.
LIST_LIMIT = 1 << 20
ROLES = ("page", "kept", "coming")
# A file on its way in, under a name that no server sends as the page.
PART = ".dimerello-part-"
UPDATE_LIST = PART + LIST
AFTER_LIST = PART + LIST + ".after"
# Pages written before the folder held a list, or whose list is gone: these names, with the
# page's title (Qt's loader was one of an earlier build's files).
EARLIER_PAGE_FILE = re.compile(
    r"(index\.html|service-worker\.js|dimerello\.webmanifest|icon\.svg|icon-[0-9]+\.png"
    r"|COPYING(-fonts)?\.txt|(dimerello|qtloader)(-[0-9a-f]+)?\.(wasm|js)"
    r"|dimerello-[0-9a-f]+\.css|DimerelloSans-(Regular|Bold)\.woff2|(exercise|figure|close)\.svg)"
    r"(\.br|\.gz)?")
EARLIER_PAGE_TITLE = b"<title>Dimerello</title>"
# The program's files, named by what they hold: a page names those of its own build.
FINGERPRINTED = re.compile(r"(dimerello|qtloader)-[0-9a-f]+\.(wasm|js|css)(\.br|\.gz)?")
SERVICE_WORKER = ["service-worker.js.br", "service-worker.js.gz", "service-worker.js"]
# The entry files go last, in this order: the compressed copies before the page itself.
ENTRY = ["index.html.br", "index.html.gz", "index.html"]


# What a newcomer is told, in Italian where the shell speaks it.
ITALIAN = {
    "The web page cannot go in {site}: it is a file.":
        "La pagina web non può essere messa in {site}: è un file.",
    "The web page cannot go in {site}: it holds files that are not Dimerello's ({others}). "
    "Nothing was changed there; choose an empty folder or a new one.":
        "La pagina web non può essere messa in {site}: contiene file che non sono di "
        "Dimerello ({others}). Nella cartella non è stato cambiato nulla; scegline una vuota "
        "o una nuova.",
    "The web page cannot go in {site}: these files there are no longer as Dimerello wrote "
    "them (someone changed or replaced them): {files}. Nothing was changed there; move them "
    "out of the folder, or delete them, and build again.":
        "La pagina web non può essere messa in {site}: questi file non sono più come li aveva "
        "scritti Dimerello (qualcuno li ha modificati o sostituiti): {files}. Nella cartella "
        "non è stato cambiato nulla; spostali in un'altra cartella o eliminali, poi ripeti la "
        "compilazione.",
    "The web page cannot go in {site}: {list} is not a list that Dimerello wrote ({why}). "
    "Nothing was changed there; if the page there is Dimerello's, delete {list} and build "
    "again.":
        "La pagina web non può essere messa in {site}: {list} non è un elenco scritto da "
        "Dimerello ({why}). Nella cartella non è stato cambiato nulla; se la pagina che vi si "
        "trova è di Dimerello, elimina {list} e ripeti la compilazione.",
    "it is not a plain file": "non è un file normale",
    "it is larger than {limit} bytes": "è più grande di {limit} byte",
    "it is not UTF-8 text": "non è un testo in UTF-8",
    "it holds a NUL byte": "contiene un byte nullo",
    "The web page cannot go in {site}: this build may not read {files} there. Nothing was "
    "changed there; build as a user who may, or move them out of the folder.":
        "La pagina web non può essere messa in {site}: questa compilazione non ha il permesso "
        "di leggere {files}. Nella cartella non è stato cambiato nulla; ripeti la compilazione "
        "come un utente che abbia questo permesso, o sposta quei file in un'altra cartella.",
    "The web page cannot go in {site}: in this folder only a file's owner may replace or "
    "remove it, and these belong to another user: {files}. Nothing was changed there; build "
    "as that user, or have that user remove them.":
        "La pagina web non può essere messa in {site}: in questa cartella solo il proprietario "
        "di un file può sostituirlo o toglierlo, e questi appartengono a un altro utente: "
        "{files}. Nella cartella non è stato cambiato nulla; ripeti la compilazione come "
        "quell'utente, o chiedigli di toglierli.",
    "The web page cannot go in {site}: this build may not write there. Nothing was changed "
    "there.":
        "La pagina web non può essere messa in {site}: questa compilazione non ha il permesso "
        "di scrivere nella cartella. Non è stato cambiato nulla.",
    "The web page cannot go in {site}: it is on a read-only filesystem. Nothing was changed "
    "there.":
        "La pagina web non può essere messa in {site}: si trova su un file system in sola "
        "lettura. Nella cartella non è stato cambiato nulla.",
    "Another build is putting its page in {site}; this one waits until it has finished.":
        "Un'altra compilazione sta mettendo la sua pagina in {site}; questa aspetta che "
        "abbia finito.",
    "The web page could not be put in {site}{cause}. {what}":
        "Non è stato possibile mettere la pagina web in {site}{cause}. {what}",
    "Nothing was changed there.": "Nella cartella non è stato cambiato nulla.",
    "The page that was there is still there, as it was.":
        "La pagina che c'era è ancora al suo posto, com'era.",
    "The folder, which this build had made, was removed.":
        "La cartella, che questa compilazione aveva creato, è stata eliminata.",
    "The files that it had begun to write are left there, under names that begin with "
    ".dimerello-part-; the next build removes them.":
        "I file che aveva cominciato a scrivere sono rimasti nella cartella, con nomi che "
        "cominciano con .dimerello-part-; li eliminerà la prossima compilazione.",
    "The page there is whole; the next build finishes putting it in place.":
        "La pagina nella cartella è completa; la prossima compilazione finirà di metterla al "
        "suo posto.",
}


def shell_language():
    """The language of messages, as gettext reads the shell's variables."""
    locale = os.environ.get("LC_ALL") or os.environ.get("LC_MESSAGES") or os.environ.get("LANG")
    if locale and locale.split(".")[0] not in ("C", "POSIX") and os.environ.get("LANGUAGE"):
        return os.environ["LANGUAGE"].split(":")[0]
    return locale or ""


def say(text, **values):
    if re.match(r"it($|[_.@-])", shell_language()):
        text = ITALIAN[text]
    return text.format(**values)


class Refused(Exception):
    """The folder is not the page's to change; nothing was."""


def refuse(text, **values):
    raise Refused(say(text, **values))


def fail(site, what, error=None):
    cause = ""
    if error:
        cause = f": {error.strerror or error}"
        if error.filename:
            cause += f" ({error.filename})"
    raise SystemExit(say("The web page could not be put in {site}{cause}. {what}", site=site,
                         cause=cause, what=what))


def mount_id(fd):
    """The mount that a descriptor is on, as the kernel numbers mounts. overlayfs gives a
    file the device number of the layer that holds it, so st_dev cannot tell."""
    try:
        with open(f"/proc/self/fdinfo/{fd}", encoding="ascii") as info:
            for line in info:
                if line.startswith("mnt_id:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return ("st_dev", os.fstat(fd).st_dev)


def name_mount(folder, name):
    fd = os.open(name, os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=folder)
    try:
        return mount_id(fd)
    finally:
        os.close(fd)


def open_plain(folder, name):
    """A file of the folder opened for reading, only if it is a plain file: a link is not
    followed, and a FIFO does not hold the build (O_NONBLOCK)."""
    fd = os.open(name, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC,
                 dir_fd=folder)
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        return None
    os.set_blocking(fd, True)
    return fd


def digest_of(fd):
    digest = hashlib.sha256()
    with open(fd, "rb", closefd=False) as file:
        while chunk := file.read(1 << 20):
            digest.update(chunk)
    return digest.hexdigest()


def read_list(site, folder):
    """The folder's list: (role, SHA-256 or None, name) for each file it names. Written by
    an earlier build with names alone, it gives no SHA-256."""
    def not_ours(why, **values):
        refuse("The web page cannot go in {site}: {list} is not a list that Dimerello wrote "
               "({why}). Nothing was changed there; if the page there is Dimerello's, delete "
               "{list} and build again.", site=site, list=LIST, why=say(why, **values))

    try:
        fd = open_plain(folder, LIST)
    except OSError as error:
        if error.errno == errno.ELOOP:
            not_ours("it is not a plain file")
        raise
    if fd is None:
        not_ours("it is not a plain file")
    with open(fd, "rb") as listed:
        content = listed.read(LIST_LIMIT + 1)
    if len(content) > LIST_LIMIT:
        not_ours("it is larger than {limit} bytes", limit=LIST_LIMIT)
    try:
        text = content.decode("utf-8")
    except UnicodeDecodeError:
        not_ours("it is not UTF-8 text")
    if "\0" in text:
        not_ours("it holds a NUL byte")
    entries, names_alone = [], []
    for line in text.splitlines():
        fields = line.split(" ")
        if line.startswith("#"):
            continue
        if (len(fields) == 3 and fields[0] in ROLES
                and re.fullmatch(r"[0-9a-f]{64}", fields[1])):
            entries.append((fields[0], fields[1], fields[2]))
        elif len(fields) == 1 and fields[0]:
            names_alone.append(("page", None, fields[0]))
    # A list with SHA-256s is this build's kind: a name alone in it was added by hand.
    entries = entries or names_alone
    # Only names of the folder's own: a list edited by hand names nothing elsewhere.
    return [entry for entry in entries
            if not entry[2].startswith(".") and "/" not in entry[2] and entry[2] != LIST]


def earlier_page(folder, names):
    """The files of a page of a build that kept no list, by their names and its title."""
    page = [name for name in names if not name.startswith(".")]
    if not page or not all(EARLIER_PAGE_FILE.fullmatch(name) for name in page):
        return []
    try:
        fd = open_plain(folder, "index.html")
    except OSError:
        return []
    if fd is None:
        return []
    with open(fd, "rb") as index:
        if EARLIER_PAGE_TITLE not in index.read(LIST_LIMIT):
            return []
    return [("page", None, name) for name in page]


def may_replace(folder_stat, info):
    """Whether this build may rename over or remove a file, as the kernel will judge it: in
    a sticky folder, only the file's owner, the folder's owner and root may."""
    if not folder_stat.st_mode & stat.S_ISVTX:
        return True
    user = os.geteuid()
    return user == 0 or user in (folder_stat.st_uid, info.st_uid)


def order(name):
    """Where a file is renamed into place: see the update's steps above."""
    if FINGERPRINTED.fullmatch(name):
        return (0, 0, name)
    if name in SERVICE_WORKER:
        return (1, SERVICE_WORKER.index(name), name)
    if name in ENTRY:
        return (3, ENTRY.index(name), name)
    return (2, 0, name)


def list_text(entries):
    return (LIST_HEADING + "".join(f"{role} {digest} {name}\n"
                                   for role, digest, name in
                                   sorted(entries, key=lambda entry: entry[::-1]))).encode()


class Folder:
    """The folder as it was opened at the start: every step is taken relative to it."""

    def __init__(self, site, fd):
        self.site, self.fd = site, fd
        self.stat = os.fstat(fd)
        self.mount = mount_id(fd)

    def lstat(self, name):
        return os.stat(name, dir_fd=self.fd, follow_symlinks=False)

    def write_part(self, part, chunks):
        """A new file made under a name that nothing holds (a link or a file that someone
        put there meanwhile makes it fail), whole on the disk before it is renamed."""
        fd = os.open(part, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                     0o600, dir_fd=self.fd)
        try:
            for chunk in chunks:
                view = memoryview(chunk)
                while view:
                    view = view[os.write(fd, view):]
            os.fsync(fd)
            # The server reads the page whatever the builder's umask.
            os.fchmod(fd, 0o644)
        finally:
            os.close(fd)

    def rename(self, source, target):
        os.replace(source, target, src_dir_fd=self.fd, dst_dir_fd=self.fd)

    def remove(self, name):
        os.unlink(name, dir_fd=self.fd)

    def sync(self):
        os.fsync(self.fd)


def open_folder(site):
    """The folder opened once, made if it is new: the folders that this build made, so that
    a first page that fails leaves none of them."""
    if os.path.lexists(site) and not os.path.isdir(site):
        refuse("The web page cannot go in {site}: it is a file.", site=site)
    new, made = [], []
    path = site
    while not os.path.lexists(path):
        new.append(path)
        path = os.path.dirname(path)
    try:
        for path in reversed(new):
            try:
                os.mkdir(path, 0o755)
            except FileExistsError:
                continue  # Another build at once made it.
            made.insert(0, path)
            os.chmod(path, 0o755)
    except OSError:
        # A full disk, say: none of the folders that this build made stays.
        for path in made:
            try:
                os.rmdir(path)
            except OSError:
                pass
        raise
    try:
        return os.open(site, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC), made
    except NotADirectoryError:
        refuse("The web page cannot go in {site}: it is a file.", site=site)


def file_chunks(path):
    with open(path, "rb") as source:
        while chunk := source.read(1 << 20):
            yield chunk


def new_digest(path):
    digest = hashlib.sha256()
    for chunk in file_chunks(path):
        digest.update(chunk)
    return digest.hexdigest()


def publish(page, site):
    new = sorted(os.listdir(page))
    if LIST in new or any(name.startswith(".") for name in new):
        raise SystemExit(f"{page} is not a page made by assemble.cmake.")
    fd, made = open_folder(site)
    try:
        # One build at a time; a lock held by a build that is killed goes with it.
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            print(say("Another build is putting its page in {site}; this one waits until it "
                      "has finished.", site=site), file=sys.stderr)
            fcntl.flock(fd, fcntl.LOCK_EX)
        folder = Folder(site, fd)
        plan = judge(folder, page, new)
        update(folder, page, plan, made)
    finally:
        os.close(fd)


class Plan:
    """What an update does: the files that it writes, keeps and removes, and its two lists."""


def judge(folder, page, new):
    """What the update will do, once the folder is found to be the page's to change as it
    really is: before anything changes."""
    site = folder.site
    if os.fstatvfs(folder.fd).f_flag & os.ST_RDONLY:
        refuse("The web page cannot go in {site}: it is on a read-only filesystem. Nothing "
               "was changed there.", site=site)
    if not os.access(".", os.W_OK | os.X_OK, dir_fd=folder.fd, effective_ids=True):
        refuse("The web page cannot go in {site}: this build may not write there. Nothing was "
               "changed there.", site=site)
    names = os.listdir(folder.fd)
    listed = read_list(site, folder.fd) if LIST in names else earlier_page(folder.fd, names)
    allowed = {}
    for role, digest, name in listed:
        allowed.setdefault(name, set()).add(digest)
    present = set(names)

    def ours(name):
        """A plain file of the folder's own mount, not a link, a folder or a mount."""
        info = folder.lstat(name)
        return stat.S_ISREG(info.st_mode) and name_mount(folder.fd, name) == folder.mount

    others = sorted(name for name in names
                    if not name.startswith(".") and name != LIST
                    and not (name in allowed and ours(name)))
    # What a killed build left on its way in is removed; but not a folder or a mount.
    parts = sorted(name for name in names if name.startswith(PART))
    others += [name for name in parts if stat.S_ISDIR(folder.lstat(name).st_mode)
               or name_mount(folder.fd, name) != folder.mount]
    if LIST in present and name_mount(folder.fd, LIST) != folder.mount:
        others.append(LIST)
    if others:
        refuse("The web page cannot go in {site}: it holds files that are not Dimerello's "
               "({others}). Nothing was changed there; choose an empty folder or a new one.",
               site=site, others=", ".join(others))
    # Each file is what a build wrote, or it is the school's now.
    actual, unreadable, changed = {}, [], []
    for name in sorted(allowed.keys() & present):
        try:
            fd = open_plain(folder.fd, name)
        except PermissionError:
            unreadable.append(name)
            continue
        with open(fd, "rb") as file:
            actual[name] = digest_of(file.fileno())
        if None not in allowed[name] and actual[name] not in allowed[name]:
            changed.append(name)
    if unreadable:
        refuse("The web page cannot go in {site}: this build may not read {files} there. "
               "Nothing was changed there; build as a user who may, or move them out of the "
               "folder.", site=site, files=", ".join(unreadable))
    if changed:
        refuse("The web page cannot go in {site}: these files there are no longer as "
               "Dimerello wrote them (someone changed or replaced them): {files}. Nothing was "
               "changed there; move them out of the folder, or delete them, and build again.",
               site=site, files=", ".join(changed))

    plan = Plan()
    plan.new = {name: new_digest(os.path.join(page, name)) for name in new}
    # The build whose page is there is the one that its index.html is of: the program files
    # that it names stay for pages still loading them; all else of the earlier builds goes.
    program = None
    if "index.html" in actual:
        fd = open_plain(folder.fd, "index.html")
        if fd is not None:
            with open(fd, "rb") as index:
                program = re.search(rb"dimerello-([0-9a-f]+)\.wasm", index.read(LIST_LIMIT))
    there_files = {name for name in actual if not FINGERPRINTED.fullmatch(name)
                   or (program and f"-{program[1].decode()}." in name)}
    plan.kept = sorted(name for name in there_files
                       if FINGERPRINTED.fullmatch(name) and name not in plan.new)
    plan.pruned = sorted(set(actual) - set(plan.new) - set(plan.kept))
    plan.copied = sorted((name for name in plan.new if actual.get(name) != plan.new[name]),
                         key=order)
    plan.parts = parts
    plan.earlier = bool(actual) or LIST in present
    update_entries = {("coming", digest, name) for name, digest in plan.new.items()}
    update_entries |= {("page" if name in there_files else "kept", digest, name)
                       for name, digest in actual.items()}
    plan.update_list = list_text(update_entries)
    plan.after_list = list_text({("page", digest, name) for name, digest in plan.new.items()}
                                | {("kept", actual[name], name) for name in plan.kept})

    # In a sticky folder, what this build would replace or remove must be its own.
    touched = set(plan.parts) | set(plan.pruned) | (set(plan.copied) & present)
    touched |= {LIST} & present
    theirs = sorted(name for name in touched if not may_replace(folder.stat, folder.lstat(name)))
    if theirs:
        refuse("The web page cannot go in {site}: in this folder only a file's owner may "
               "replace or remove it, and these belong to another user: {files}. Nothing was "
               "changed there; build as that user, or have that user remove them.",
               site=site, files=", ".join(theirs))
    return plan


def update(folder, page, plan, made):
    site = folder.site
    part = None
    try:
        for part in plan.parts:
            folder.remove(part)
        for name in plan.copied:
            part = PART + name
            folder.write_part(part, file_chunks(os.path.join(page, name)))
        for part, text in (UPDATE_LIST, plan.update_list), (AFTER_LIST, plan.after_list):
            folder.write_part(part, [text])
    except OSError as error:
        # A write that fails names no file, a write relative to the folder only the part's.
        if part:
            error.filename = os.path.join(site, part)
        fail(site, take_back(folder, plan, made), error)
    name = LIST
    try:
        # From here on nothing takes room on the disk: renames and removals only.
        folder.rename(UPDATE_LIST, LIST)
        for name in plan.copied:
            folder.rename(PART + name, name)
        folder.sync()
        for name in plan.pruned:
            folder.remove(name)
        name = LIST
        folder.rename(AFTER_LIST, LIST)
        folder.sync()
    except OSError as error:
        # The file in the way, not the part that was to take its place.
        error.filename = os.path.join(site, name)
        fail(site, say("The page there is whole; the next build finishes putting it in place."),
             error)


def take_back(folder, plan, made):
    """The parts removed after a write failed, and what is left told as it is."""
    whole = True
    for part in [PART + name for name in plan.copied] + [UPDATE_LIST, AFTER_LIST]:
        try:
            folder.remove(part)
        except FileNotFoundError:
            pass
        except OSError:
            whole = False
    if not whole:
        return say("The files that it had begun to write are left there, under names that "
                   "begin with .dimerello-part-; the next build removes them.")
    if plan.earlier:
        return say("The page that was there is still there, as it was.")
    if made:
        try:
            for path in made:
                os.rmdir(path)
            return say("The folder, which this build had made, was removed.")
        except OSError:
            pass
    return say("Nothing was changed there.")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2])
    page, site = sys.argv[1], os.path.realpath(sys.argv[2])
    try:
        publish(page, site)
    except Refused as refused:
        raise SystemExit(str(refused))
    except OSError as error:
        fail(site, say("Nothing was changed there."), error)


if __name__ == "__main__":
    main()
