#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the web page together, whole, in a folder of the build's own (emptied first), which
publish.py then puts where the server looks: the page that the build made (its windows, its
script, its style sheets, the rules' module, the pictures and faces), the icons, the web app
manifest, the service worker that keeps them for offline use, the licences, and a brotli and
a gzip copy of each text and of the module, for servers that send them as they are.

The script, the style and the rules' module are named by what they hold: a page of one build
then cannot run with another build's, whatever a browser's or a proxy's cache keeps, and they
can be kept for as long as anyone likes. The two style sheets become one, a request fewer.

Usage: assemble.py MADE OUT SOURCES ICONS LICENSE FONTS_LICENSE BROTLI GZIP [--other]
(--other makes another build of the same page, which the update tests put in its place.)
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys

MADE, OUT, SOURCES, ICONS, LICENSE, FONTS_LICENSE, BROTLI, GZIP = sys.argv[1:9]
OTHER = sys.argv[9:] == ["--other"]
PLAIN = ["DimerelloSans-Regular.woff2", "DimerelloSans-Bold.woff2", "exercise.svg",
         "figure.svg", "close.svg", "icon.svg"]
ICON_SIZES = (180, 192, 512)


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as file:
        file.write(data)


def replace_once(text, old, new, where):
    if text.count(old) != 1:
        sys.exit(f"assemble.py: {where} should name {old.decode()} once")
    return text.replace(old, new)


shutil.rmtree(OUT, ignore_errors=True)
os.makedirs(OUT)

def without_comments(text, line, block):
    """The text without its comments, which a browser only reads past and the kept page
    would keep: lines that are a comment whole (the script's have no string or template
    that such a line could be part of), and a style sheet's blocks; not the licence's."""
    licence = rb"SPDX-License-Identifier"
    if line:
        text = re.sub(rb"(?m)^[ \t]*//(?!.*" + licence + rb").*\n", b"", text)
    if block:
        text = re.sub(rb"/\*(?:(?!\*/).)*?\*/\n?",
                      lambda m: m[0] if licence in m[0] else b"", text, flags=re.S)
    return text


script = without_comments(read(os.path.join(MADE, "page.js")), line=True, block=False)
if OTHER:
    script += b"// Another build of the same page.\n"
style = without_comments(read(os.path.join(MADE, "forms.css")) +
                         read(os.path.join(MADE, "page.css")), line=False, block=True)
rules = read(os.path.join(MADE, "dimerello_rules.wasm"))
program_id = hashlib.sha256(b"".join(hashlib.sha256(part).digest()
                                     for part in (script, style, rules))).hexdigest()[:16]
named = {f"dimerello-{program_id}.js": script, f"dimerello-{program_id}.css": style,
         f"dimerello-{program_id}.wasm": rules}
for name, data in named.items():
    write(name, data)

page = read(os.path.join(MADE, "index.html"))
page = replace_once(page, b'<link rel="stylesheet" href="forms.css">\n'
                    b'<link rel="stylesheet" href="page.css">',
                    f'<link rel="stylesheet" href="dimerello-{program_id}.css">'.encode(),
                    "index.html")
page = replace_once(page, b'href="dimerello_rules.wasm"',
                    f'href="dimerello-{program_id}.wasm"'.encode(), "index.html")
page = replace_once(page, b'src="page.js"', f'src="dimerello-{program_id}.js"'.encode(),
                    "index.html")
if OTHER:
    # Told from this build's by its window's caption.
    page = replace_once(page, b'id="MainForm-caption">Dimerello<',
                        b'id="MainForm-caption">Dimerello (altra build)<', "index.html")
write("index.html", page)

for name in PLAIN:
    shutil.copyfile(os.path.join(MADE, name), os.path.join(OUT, name))
for size in ICON_SIZES:
    shutil.copyfile(os.path.join(ICONS, f"icon-{size}.png"), os.path.join(OUT, f"icon-{size}.png"))
shutil.copyfile(os.path.join(SOURCES, "dimerello.webmanifest.in"),
                os.path.join(OUT, "dimerello.webmanifest"))
shutil.copyfile(LICENSE, os.path.join(OUT, "COPYING.txt"))
shutil.copyfile(FONTS_LICENSE, os.path.join(OUT, "COPYING-fonts.txt"))

# The service worker keeps every file that the page shows under a store named by what they
# hold: a new build is a new service worker, which replaces the files that an older one kept.
kept = (["index.html"] + list(named) + PLAIN + [f"icon-{size}.png" for size in ICON_SIZES]
        + ["dimerello.webmanifest"])
build_id = hashlib.sha256(b"".join(hashlib.sha256(read(os.path.join(OUT, name))).digest()
                                   for name in kept)).hexdigest()[:16]
worker = read(os.path.join(SOURCES, "service-worker.js.in")).decode()
for key, value in {"PROGRAM": f"dimerello-{program_id}.wasm", "BUILD_ID": build_id,
                   "KEPT_FILES": ", ".join(f"'./{name}'" for name in kept),
                   "KEPT_BYTES": str(sum(os.path.getsize(os.path.join(OUT, name))
                                         for name in kept))}.items():
    worker = worker.replace(f"@{key}@", value)
if "@" in worker.replace("'@'", ""):
    sys.exit("assemble.py: the service worker still holds a @PLACE@ to fill")
write("service-worker.js", worker.encode())

# Copies that servers able to send them compressed send as they are (nginx's gzip_static and
# brotli_static, Apache's MultiViews or rewrite rules); the faces and pictures in PNG are
# compressed already.
for name in sorted(os.listdir(OUT)):
    if name.endswith((".woff2", ".png", ".txt")):
        continue
    path = os.path.join(OUT, name)
    subprocess.run([BROTLI, "--force", "--keep", "--best", path], check=True)
    subprocess.run([GZIP, "--force", "--keep", "--best", "--no-name", path], check=True)
