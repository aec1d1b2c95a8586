#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the web page in a .zip that a school copies to its site: the page's folder under a
name that stays the same from release to release (the page's address, and the scope of the
kept page, must not move at an update), and the sample server settings beside it, not in
it, where they would be served to anyone. The same files give the same bytes: entries in
order of name, each dated by the commit and with the modes a web folder wants.

Usage: zip_page.py PAGE_FOLDER SAMPLES_FOLDER OUT.zip SOURCE_DATE_EPOCH"""
import os
import stat
import sys
import time
import zipfile

FOLDER = "dimerello"


def entries(folder, prefix):
    for path, folders, files in os.walk(folder):
        folders.sort()
        for name in sorted(files):
            full = os.path.join(path, name)
            mode = os.lstat(full).st_mode
            if not stat.S_ISREG(mode):
                raise SystemExit(f"{full} is not a plain file; it is not put in the .zip")
            yield full, prefix + os.path.relpath(full, folder).replace(os.sep, "/")


def main():
    page, samples, out, epoch = sys.argv[1:5]
    # A .zip keeps dates from 1980 on, in no time zone: the commit's, read in UTC.
    date = time.gmtime(max(int(epoch), 315532800))[:6]
    listed = list(entries(page, FOLDER + "/")) + list(entries(samples, ""))
    with zipfile.ZipFile(out + ".part", "w") as archive:
        for full, name in listed:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            with open(full, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
