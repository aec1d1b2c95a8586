#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves a page's folder as a school does, by a private Apache with the sample .htaccess
and a private nginx with the sample location (packaging/web/server/), and asks each for the
page's files as browsers do: with each kind of Accept-Encoding, by the compressed copy's own
name, for files that are not there. Judges what a browser and a cache between would make of
each answer: its type, its encoding and the bytes once decoded, how long it may be kept, and
the headers that keep the page from being framed or sniffed.

Usage: server_test.py SITE_DIR [unittest arguments...]
"""
import gzip
import http.client
import pathlib
import re
import sys
import unittest
from email.utils import parsedate_to_datetime

import brotli

import browser
import web_servers

SITE = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else None
YEAR = 365 * 24 * 3600
FINGERPRINTED = re.compile(r"(dimerello|qtloader)-[0-9a-f]{16}\.(wasm|js|css)")
# The types a server must send are those the tests' own server sends.
TYPES = browser.MEDIA_TYPES
# What a browser says it takes, and which of a file's copies it is sent.
ACCEPTED = {
    "chromium": ("gzip, deflate, br, zstd", "br"),
    "br only": ("br", "br"),
    "gzip and deflate": ("gzip, deflate", "gzip"),
    "gzip only": ("gzip", "gzip"),
    "br refused": ("br;q=0, gzip", "gzip"),
    "br weighed": ("gzip;q=0.5, br;q=0.8", "br"),
    "all refused": ("gzip;q=0, br;q=0", None),
    "identity": ("identity", None),
    "no header": (None, None),
}
DECODE = {"br": brotli.decompress, "gzip": gzip.decompress}


def fetch(port, path, accept):
    """The answer to a GET, with its body as it came on the wire."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=web_servers.WAIT)
    try:
        connection.putrequest("GET", path, skip_accept_encoding=True)
        if accept is not None:
            connection.putheader("Accept-Encoding", accept)
        connection.endheaders()
        response = connection.getresponse()
        response.body = response.read()
        return response
    finally:
        connection.close()


def policy_of(text):
    """A Content-Security-Policy as {directive: its sources, in order}."""
    found = {}
    for part in text.split(";"):
        if part.strip():
            name, *sources = part.split()
            found[name.lower()] = " ".join(sources)
    return found


# The policy that the page's index.html carries, which the servers send too.
PAGE_POLICY = policy_of(re.search(
    r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">',
    (SITE / "index.html").read_text(encoding="utf-8"))[1]) if SITE else {}


def directives(response):
    """Cache-Control as {directive: value}."""
    found = {}
    for part in ",".join(response.headers.get_all("Cache-Control") or []).split(","):
        name, _, value = part.strip().partition("=")
        if name:
            found[name.lower()] = value.strip('"')
    return found


def listed(response, header):
    return [part.strip().lower() for value in response.headers.get_all(header) or []
            for part in value.split(",") if part.strip()]


class Served:
    """What one kind of server sends for the page with its sample settings."""

    kind = None

    @classmethod
    def setUpClass(cls):
        cls.host = web_servers.SERVERS[cls.kind](SITE)
        cls.base = "/" + web_servers.FOLDER + "/"
        names = sorted(p.name for p in SITE.iterdir() if p.is_file())
        # The files of the page, each with a brotli and a gzip copy or without.
        cls.compressed = [n for n in names if f"{n}.br" in names and f"{n}.gz" in names]
        cls.plain = [n for n in names if not n.endswith((".br", ".gz"))
                     and n not in cls.compressed]
        # A build's file on its way in, and a folder that a school added, with no index.
        (cls.host.folder / ".dimerello-part-index.html").write_bytes(b"half a page")
        notes = cls.host.folder / "notes"
        notes.mkdir()
        (notes / "secret-note.txt").write_text("not for listing\n")
        notes.chmod(0o755)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def get(self, name, accept=None):
        response = fetch(self.host.port, self.base + name, accept)
        self.assert_safe(response)
        return response

    def assert_safe(self, response):
        """The headers that every answer carries, whatever the page."""
        self.assertEqual(response.getheader("X-Content-Type-Options", "").lower(), "nosniff")
        self.assertIn(response.getheader("Referrer-Policy", "").lower(),
                      ("no-referrer", "same-origin", "strict-origin-when-cross-origin"))
        policy = policy_of(response.getheader("Content-Security-Policy") or "")
        framing = response.getheader("X-Frame-Options", "").upper()
        self.assertTrue(framing == "SAMEORIGIN" or policy.get("frame-ancestors") in (
            "'self'", "'none'"), "nothing keeps other sites from framing the page")
        # The page's own policy, as strict as its index.html says, and the framing.
        self.assertEqual({k: v for k, v in policy.items() if k != "frame-ancestors"},
                         PAGE_POLICY)

    def decoded(self, response):
        """The body once decoded as the browser decodes it; one encoding at most."""
        encodings = listed(response, "Content-Encoding")
        self.assertLessEqual(len(encodings), 1, f"encoded twice: {encodings}")
        if not encodings or encodings == ["identity"]:
            return None, response.body
        self.assertIn(encodings[0], DECODE)
        return encodings[0], DECODE[encodings[0]](response.body)

    def test_the_page_is_all_there(self):
        # The names that these cases are made of.
        for name in ("index.html", "service-worker.js", "dimerello.webmanifest"):
            self.assertIn(name, self.compressed)
        self.assertEqual(len([n for n in self.compressed if FINGERPRINTED.fullmatch(n)]), 3)

    def test_compressed_copies(self):
        addresses = [(name, name) for name in self.compressed]
        # The folder's own address is its index.html, a query (?voce) too.
        addresses += [("the folder", ""), ("the folder with a query", "?voce")]
        for what, address in addresses:
            name = address.partition("?")[0] or "index.html"
            plain = (SITE / name).read_bytes()
            for browser, (accept, expected) in ACCEPTED.items():
                with self.subTest(what, browser=browser):
                    response = self.get(address, accept)
                    self.assertEqual(response.status, 200)
                    self.assertEqual(response.getheader("Content-Type"),
                                     TYPES[pathlib.PurePath(name).suffix])
                    encoding, body = self.decoded(response)
                    self.assertEqual(encoding, expected)
                    self.assertEqual(body, plain)
                    self.assertIn("accept-encoding", listed(response, "Vary"))
                    # Not Breton, which Debian's Apache takes .br for.
                    self.assertIn(response.getheader("Content-Language"), (None, "it"))

    def test_files_without_copies(self):
        for name in self.plain:
            for browser, (accept, _) in ACCEPTED.items():
                with self.subTest(name, browser=browser):
                    response = self.get(name, accept)
                    self.assertEqual(response.status, 200)
                    self.assertEqual(response.getheader("Content-Type"),
                                     TYPES[pathlib.PurePath(name).suffix])
                    # Compressed on the fly or not, it decodes to the file.
                    self.assertEqual(self.decoded(response)[1], (SITE / name).read_bytes())

    def test_kept_by_caches(self):
        for name in [""] + self.compressed + self.plain:
            for browser in ("chromium", "gzip only", "no header"):
                with self.subTest(name or "the folder", browser=browser):
                    response = self.get(name, ACCEPTED[browser][0])
                    cache = directives(response)
                    if FINGERPRINTED.fullmatch(name):
                        self.assertIn("immutable", cache)
                        self.assertGreaterEqual(int(cache.get("max-age", 0)), YEAR)
                    else:
                        # Asked again at each visit, so that a new build is seen; the
                        # service worker above all, which the browser checks for updates.
                        self.assertIn("no-cache", cache)
                        self.assertNotIn("immutable", cache)
                        self.assertEqual(int(cache.get("max-age", 0)), 0)
                        # Nor kept by a cache that reads only Expires.
                        expires = response.getheader("Expires")
                        if expires:
                            self.assertLessEqual(parsedate_to_datetime(expires),
                                                 parsedate_to_datetime(response.getheader("Date")))

    def test_copy_asked_by_its_name(self):
        # A copy asked for as itself is sent as it is: its own bytes, or the file it copies
        # where the server says it is encoded, never its bytes compressed once more.
        for name in self.compressed:
            for suffix, accept in ((".br", "gzip, deflate, br"), (".gz", "gzip, deflate, br"),
                                   (".gz", "gzip")):
                with self.subTest(name + suffix, accept=accept):
                    response = self.get(name + suffix, accept)
                    self.assertEqual(response.status, 200)
                    encoding, body = self.decoded(response)
                    expected = (SITE / name) if encoding else (SITE / (name + suffix))
                    self.assertEqual(body, expected.read_bytes())

    def test_not_there(self):
        for name in ("missing.html", "dimerello-0000000000000000.wasm", "notes/none.js",
                     ".dimerello-part-index.html"):
            for browser in ("chromium", "no header"):
                with self.subTest(name, browser=browser):
                    self.assertEqual(self.get(name, ACCEPTED[browser][0]).status, 404)

    def test_no_listing(self):
        response = self.get("notes/", "gzip")
        self.assertNotIn(b"secret-note", self.decoded(response)[1])


class Apache(Served, unittest.TestCase):
    kind = "apache"


class Nginx(Served, unittest.TestCase):
    kind = "nginx"


if __name__ == "__main__":
    if SITE is None:
        raise SystemExit(__doc__.strip().splitlines()[-1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
