#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The page's service worker in Debian's headless Chromium, on small pages of the tests' own
rather than a build of the program: Chromium's cache storage keeps the rules that the fake
of worker_test.js keeps (cache_rules.js), and a tablet kept by the worker of earlier pages
(0167d14's), or by this one, takes the newer build whole while that worker tidies during
the download.

Usage: worker_chromium_test.py [unittest arguments...]
"""
import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from browser import Server, wait_for  # noqa: E402
from chromium import Browser  # noqa: E402

TEMPLATE = HERE.parents[2] / "packaging" / "web" / "service-worker.js.in"
EARLIER = HERE / "service-worker-0167d14.js.in"

# A page of a build: it names its program, as the real one does, has the browser keep it,
# and tells its worker that it runs.
PAGE = """<!doctype html>
<meta charset="utf-8">
<title>Dimerello {id}</title>
<script>
"use strict";
window.program = "{program}";
const sayStarted = () => navigator.serviceWorker.controller?.postMessage("started");
sayStarted();
navigator.serviceWorker.addEventListener("controllerchange", sayStarted);
navigator.serviceWorker.register("service-worker.js")
  .then(registration => navigator.serviceWorker.controller && registration.update())
  .catch(error => console.warn(error));
</script>
"""

# Whether a store holds each of the files named and the whole mark, read without opening it.
WHOLE = """(async (store, files) => {{
  for (const file of [...files, ".dimerello-whole"]) {{
    if (!(await caches.match(new URL(file, location).href, {{ cacheName: store }})))
      return false;
  }}
  return true;
}})({store!r}, {files!r})"""


def put_build(folder, letter, template):
    """Puts a small build in folder as the update does, beside the fingerprinted files of
    the build before, with its worker filled from template as assemble.py fills it (an
    earlier build's template as assemble.cmake did)."""
    build_id = letter * 16
    program = f"dimerello-{build_id}.wasm"
    files = {
        f"dimerello-{build_id}.js": f"// glue {build_id}\n",
        program: f"program {build_id}\n" * 1000,
        f"qtloader-{build_id}.js": f"// loader {build_id}\n",
        "dimerello.webmanifest": f'{{"name": "Dimerello {build_id}"}}\n',
        "index.html": PAGE.format(id=build_id, program=program),
    }
    for name, text in files.items():
        (folder / name).write_text(text, encoding="utf-8")
    kept = ", ".join(f"'./{name}'" for name in files)
    worker = (template.read_text(encoding="utf-8")
              .replace("@PROGRAM@", program).replace("@PROGRAM_WASM@", program)
              .replace("@KEPT_FILES@", kept).replace("@BUILD_ID@", build_id)
              .replace("@KEPT_BYTES@", str(sum(len(text) for text in files.values())))
              .replace("@WASM_BYTES@", str(len(files[program]))))
    (folder / "service-worker.js").write_text(worker, encoding="utf-8")
    return build_id, program, list(files)


class Chromium(unittest.TestCase):
    def setUp(self):
        self.top = pathlib.Path(tempfile.mkdtemp(prefix="dimerello-worker-"))
        self.server = None
        self.browser = Browser()
        self.serve()

    def serve(self):
        """A folder of its own on a server of its own: a new origin, with nothing kept."""
        if self.server:
            self.server.stop()
        self.folder = pathlib.Path(tempfile.mkdtemp(dir=self.top))
        self.server = Server(self.folder, compress=False, no_cache=True)

    def tearDown(self):
        self.browser.close()
        self.server.stop()
        shutil.rmtree(self.top)

    def test_cache_storage_rules(self):
        shutil.copy(HERE / "cache_rules.js", self.folder)
        (self.folder / "kept.txt").write_text("kept\n", encoding="utf-8")
        (self.folder / "index.html").write_text(
            '<!doctype html><meta charset="utf-8"><title>rules</title>'
            '<script src="cache_rules.js"></script>\n', encoding="utf-8")
        self.browser.open(self.server.url)
        wait_for(lambda: self.browser.evaluate("typeof probe === 'function'"), "the probe")
        self.assertEqual(self.browser.evaluate("probe(caches, location.href)"),
                         self.browser.evaluate("rules"))

    def whole(self, build_id, files):
        store = f"dimerello {self.server.url} {build_id}"
        return self.browser.evaluate(WHOLE.format(store=store, files=files))

    def tidied(self, name):
        """Has the older build's page start again, so that its worker tidies, and waits
        until a tidying that began after now has judged every store there was: each ends
        by noting the stores of earlier pages, named "dimerello-...", that it sees first."""
        for phase in ("before", "after"):
            store = f"dimerello-{name}-{phase}"
            self.browser.evaluate(f"caches.open({store!r}).then(() => true)")
            note = f"{self.server.url}.dimerello-earlier/{store}"
            notes = f"dimerello {self.server.url} notes"
            self.browser.reload()
            wait_for(lambda: self.browser.evaluate(
                f"caches.match({note!r}, {{ cacheName: {notes!r} }}).then(found => !!found)"),
                f"the older worker's tidying ({phase})")

    def test_upgrade_while_filling(self):
        for older_template in (EARLIER, TEMPLATE):
            with self.subTest(older=older_template.name):
                self.serve()
                older, _, older_files = put_build(self.folder, "a", older_template)
                self.browser.open(self.server.url)
                wait_for(lambda: self.whole(older, older_files), "the older build kept whole")
                newer, program, newer_files = put_build(self.folder, "b", TEMPLATE)
                held = self.server.hold(program)
                # Answered from the older build's store; the newer worker installs, and its
                # program is held back on the way.
                self.browser.reload()
                wait_for(lambda: self.server.asked[program], "the newer program asked for")
                store = f"dimerello {self.server.url} {newer}"
                self.assertTrue(self.browser.evaluate(f"caches.has({store!r})"))
                self.tidied(older_template.name)
                self.assertTrue(self.browser.evaluate(f"caches.has({store!r})"),
                                "the store being filled was deleted")
                held.set()
                wait_for(lambda: self.whole(newer, newer_files), "the newer build kept whole")
                self.browser.reload()
                wait_for(lambda: self.browser.evaluate("window.program") == program,
                         "the newer build's page")


if __name__ == "__main__":
    unittest.main(verbosity=2)
