#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts a page made by assemble.cmake into the folder that a web server serves.

Usage: publish.py PAGE SITE

The folder may be new, empty, or hold an earlier Dimerello page beside the server's own
files (any name that begins with a dot: .htaccess, .well-known/, ...). Only files that a
Dimerello build wrote there are ever changed or removed: each build leaves the list of its
files in the folder, and the next one removes only what that list names and its own does
not. The folder itself is never moved or removed, so it may be a mount point, and nothing
is written beside it.

A server reading the folder meanwhile sees the older page or the newer one, each whole:
every new file is written under a name of its own and renamed into place, the program's
files (named by what they hold) before the page that names them, index.html last, and the
older build's files go only after that. A build that fails, however far it got, leaves a
whole page and says why; one killed at any step leaves a whole page too, and the next build
removes what it left. Two builds at once take turns.
"""
import fcntl
import os
import re
import stat
import sys

LIST = "dimerello-files.txt"
LIST_HEADING = "# The files of the Dimerello page in this folder, which its next build replaces.\n"
# A file on its way in, under a name that no server sends as the page.
PART = ".dimerello-part-"
# Pages written before the folder held a list: these names, with the page's title.
EARLIER_PAGE_FILE = re.compile(
    r"(index\.html|service-worker\.js|dimerello\.webmanifest|icon\.svg|icon-[0-9]+\.png"
    r"|COPYING(-fonts)?\.txt|(dimerello|qtloader)(-[0-9a-f]+)?\.(wasm|js))(\.br|\.gz)?")
EARLIER_PAGE_TITLE = b"<title>Dimerello</title>"
# The entry files go last, in this order: the compressed copies before the page itself.
ENTRY = ["index.html.br", "index.html.gz", "index.html"]


# What a newcomer is told, in Italian where the shell speaks it.
ITALIAN = {
    "The web page cannot go in {site}: it is a file.":
        "La pagina web non può andare in {site}: è un file.",
    "The web page cannot go in {site}: it holds files that are not Dimerello's ({others}). "
    "Nothing was changed there; choose an empty folder or a new one.":
        "La pagina web non può andare in {site}: contiene file che non sono di Dimerello "
        "({others}). Lì non è stato cambiato nulla; scegli una cartella vuota o una nuova.",
    "The web page could not be put in {site}{cause}. {what}":
        "Non è stato possibile mettere la pagina web in {site}{cause}. {what}",
    "Nothing was changed there.": "Lì non è stato cambiato nulla.",
    "The page that was there is still there, as it was.":
        "La pagina che c'era è ancora lì, com'era.",
    "The page there is whole; the next build finishes putting it in place.":
        "La pagina lì è intera; la prossima compilazione finirà di metterla a posto.",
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


def fail(site, what, error=None):
    cause = ""
    if error:
        cause = f": {error.strerror or error}"
        if error.filename:
            cause += f" ({error.filename})"
    raise SystemExit(say("The web page could not be put in {site}{cause}. {what}", site=site,
                         cause=cause, what=say(what)))


def owned_file(site_stat, path):
    """A plain file of the folder's own filesystem, not a link, a folder or a mount."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return None
    return stat.S_ISREG(info.st_mode) and info.st_dev == site_stat.st_dev


def earlier_files(site, names):
    """What the folder's earlier Dimerello build wrote, by its list, or by names and title
    for a page of a build that kept no list."""
    if LIST in names:
        with open(os.path.join(site, LIST), encoding="utf-8", errors="replace") as listed:
            lines = {line.strip() for line in listed if not line.startswith("#")}
        # Only names of the folder's own: a list edited by hand names nothing elsewhere.
        return {name for name in lines if name and not name.startswith(".") and "/" not in name}
    page = [name for name in names if not name.startswith(".")]
    if not page or not all(EARLIER_PAGE_FILE.fullmatch(name) for name in page):
        return set()
    try:
        with open(os.path.join(site, "index.html"), "rb") as index:
            if EARLIER_PAGE_TITLE not in index.read():
                return set()
    except OSError:
        return set()
    return set(page)


def write_list(site, files):
    write_file(site, LIST, (LIST_HEADING + "".join(f"{name}\n" for name in sorted(files))).encode())


def write_file(site, name, content):
    part = os.path.join(site, PART + name)
    with open(part, "wb") as file:
        file.write(content)
        file.flush()
        os.fsync(file.fileno())
    os.chmod(part, 0o644)
    os.rename(part, os.path.join(site, name))


def copy_in(page, site, name):
    """The new file under its part name, whole on the disk before it is renamed."""
    part = os.path.join(site, PART + name)
    with open(os.path.join(page, name), "rb") as source, open(part, "wb") as target:
        while chunk := source.read(1 << 20):
            target.write(chunk)
        target.flush()
        os.fsync(target.fileno())
    # The server reads the page whatever the builder's umask.
    os.chmod(part, 0o644)


def remove_owned(site, site_stat, name):
    path = os.path.join(site, name)
    if owned_file(site_stat, path):
        os.unlink(path)


def sync_folder(site):
    folder = os.open(site, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


def publish(page, site):
    new = sorted(os.listdir(page))
    if LIST in new or any(name.startswith(".") for name in new):
        raise SystemExit(f"{page} is not a page made by assemble.cmake.")
    if os.path.lexists(site) and not os.path.isdir(site):
        raise Refused(say("The web page cannot go in {site}: it is a file.", site=site))
    if not os.path.exists(site):
        os.makedirs(site, exist_ok=True)
        os.chmod(site, 0o755)
    site_stat = os.stat(site)
    folder = os.open(site, os.O_RDONLY | os.O_DIRECTORY)
    try:
        # One build at a time; a lock held by a build that is killed goes with it.
        fcntl.flock(folder, fcntl.LOCK_EX)
        names = os.listdir(site)
        earlier = earlier_files(site, names)
        others = sorted(
            name for name in os.listdir(site)
            if not name.startswith(".") and name != LIST
            and not (name in earlier and owned_file(site_stat, os.path.join(site, name))))
        if others:
            raise Refused(say(
                "The web page cannot go in {site}: it holds files that are not Dimerello's "
                "({others}). Nothing was changed there; choose an empty folder or a new one.",
                site=site, others=", ".join(others)))
        # What a killed build left on its way in.
        for name in earlier | set(new) | {LIST}:
            remove_owned(site, site_stat, PART + name)
        update(page, site, site_stat, new, earlier)
    finally:
        os.close(folder)


def update(page, site, site_stat, new, earlier):
    # First the list of both builds' files, so that whatever a kill leaves is named in it.
    try:
        write_list(site, earlier | set(new))
    except OSError as error:
        remove_owned(site, site_stat, PART + LIST)
        fail(site, "Nothing was changed there.", error)
    try:
        for name in new:
            copy_in(page, site, name)
    except OSError as error:
        # A write that fails names no file of its own.
        error.filename = error.filename or os.path.join(site, name)
        for name in new:
            remove_owned(site, site_stat, PART + name)
        try:
            if earlier:
                write_list(site, earlier)
            else:
                remove_owned(site, site_stat, LIST)
        except OSError:
            pass  # The list names more than is there, which the next build passes over.
        fail(site, "The page that was there is still there, as it was.", error)
    try:
        # Files new to the folder first, then those that replace the older page's, the
        # entry files last: every page that a server reads names files that are there.
        order = sorted(new, key=lambda name: (ENTRY.index(name) + 1 if name in ENTRY else 0,
                                              name in earlier))
        for name in order:
            os.rename(os.path.join(site, PART + name), os.path.join(site, name))
        sync_folder(site)
        for name in sorted(earlier - set(new)):
            remove_owned(site, site_stat, name)
        write_list(site, set(new))
        sync_folder(site)
    except OSError as error:
        fail(site, "The page there is whole; the next build finishes putting it in place.",
             error)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2])
    page, site = sys.argv[1], os.path.realpath(sys.argv[2])
    try:
        publish(page, site)
    except Refused as refused:
        raise SystemExit(str(refused))
    except OSError as error:
        fail(site, "Nothing was changed there.", error)


if __name__ == "__main__":
    main()
