// SPDX-License-Identifier: GPL-3.0-or-later
// The page's service worker run in Node against a cache storage of its own (fake_caches.js),
// whose rules cache_rules.js holds to the Cache API's (and, in worker_chromium_test.py, to
// Chromium's): the bookkeeping that keeps a build whole while other workers tidy and the
// tablet's clock is wrong, and the server's folder being replaced.
// Usage: node worker_test.js [TEMPLATE] (the worker's template, by default the
// tree's own)
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");
const vm = require("node:vm");
const { CacheStorage } = require("./fake_caches.js");
const { rules, probe } = require("./cache_rules.js");

const template = process.argv[2] ||
  path.join(__dirname, "../../../packaging/web/service-worker.js.in");
// The worker of the pages before the begun note counted tries.
const earlier = path.join(__dirname, "service-worker-0167d14.js.in");
const scope = "http://scuola.test/dimerello/";
const HOUR = 3600 * 1000, DAY = 24 * HOUR, YEAR = 365 * DAY;
const noteOf = (kind, name) => `${scope}.dimerello-${kind}/${encodeURIComponent(name)}`;
const wholeMark = scope + ".dimerello-whole";

// A build as the folder holds it: the page names its fingerprinted program.
function build(letter) {
  const id = letter.repeat(16);
  const program = `dimerello-${id}.wasm`;
  const files = {
    "index.html": `<!doctype html><script src="qtloader-${id}.js"></script>${program}`,
    [`dimerello-${id}.js`]: `// glue ${id}`,
    [program]: `program ${id}`,
    [`qtloader-${id}.js`]: `// loader ${id}`,
    "dimerello.webmanifest": `{"name": "Dimerello ${id}"}`,
    "icon.svg": `<svg id="${id}"/>`,
  };
  return { id, program, files, store: `dimerello ${scope} ${id}` };
}

// The school's server: the files of its folder, what was asked of it, answers held back
// until the test lets them go.
class Server {
  constructor() {
    this.files = new Map();
    this.asked = [];
    this.held = new Map();
    this.down = false;
  }

  // Puts a build in the folder, as the update does: its files beside the earlier build's
  // fingerprinted ones, which stay.
  serve(build) {
    for (const [name, body] of Object.entries(build.files))
      this.files.set(name, body);
  }

  // Holds the answer for name; asked resolves once it is asked for.
  hold(name) {
    let release, asked;
    const held = {
      asked: new Promise(resolve => (asked = resolve)),
      released: new Promise(resolve => (release = resolve)),
    };
    held.release = release;
    held.wasAsked = asked;
    this.held.set(name, held);
    return held;
  }

  fetch = async request => {
    const url = typeof request === "string" ? request : request.url;
    const name = new URL(url).pathname.split("/").pop() || "index.html";
    if (this.down)
      throw new TypeError("Failed to fetch");
    this.asked.push(name);
    const held = this.held.get(name);
    if (held) {
      held.wasAsked();
      await held.released;
    }
    return this.files.has(name) ? new Response(this.files.get(name), { status: 200 })
                                : new Response("", { status: 404 });
  };
}

// One tablet: its storage, its clock, its open pages, the school's server.
class Tablet {
  constructor() {
    this.server = new Server();
    this.caches = new CacheStorage(this.server.fetch);
    this.now = Date.UTC(2027, 0, 4, 9);
    this.pages = new Set();
    // How many of the folder's workers the browser is installing.
    this.installing = 0;
  }

  // A build's worker, from the template, as assemble.py fills it (and, for an earlier
  // build's template, as assemble.cmake did: the program alone counted for the room).
  worker(build, source = template) {
    const kept = Object.keys(build.files).map(name => `'./${name}'`).join(", ");
    const bytes = Object.values(build.files).reduce((sum, text) => sum + text.length, 0);
    const code = fs.readFileSync(source, "utf8")
      .replaceAll("@PROGRAM@", build.program)
      .replaceAll("@PROGRAM_WASM@", build.program)
      .replaceAll("@KEPT_FILES@", kept)
      .replaceAll("@BUILD_ID@", build.id)
      .replaceAll("@KEPT_BYTES@", String(bytes))
      .replaceAll("@WASM_BYTES@", String(build.files[build.program].length));
    const listeners = {};
    const tablet = this;
    const self = {
      location: new URL("service-worker.js", scope),
      addEventListener: (type, listener) => (listeners[type] = listener),
      skipWaiting: async () => {},
      registration: {
        get installing() {
          return tablet.installing ? {} : null;
        },
      },
      clients: {
        claim: async () => {},
        get: async id => (tablet.pages.has(id) ? { id } : undefined),
      },
    };
    const quiet = { warn: () => {}, error: () => {}, log: () => {} };
    vm.runInNewContext(code, {
      self, caches: this.caches, fetch: this.server.fetch, Request, Response, Headers, URL,
      console: quiet, Date: { now: () => tablet.now },
      navigator: { storage: { estimate: async () => ({ quota: 1e9, usage: 0 }) } },
    }, { filename: source });
    const dispatch = (type, fields) => {
      const waits = [];
      let answer;
      listeners[type]({ ...fields, waitUntil: p => waits.push(p), respondWith: p => (answer = p) });
      return { done: Promise.all(waits), answer };
    };
    return {
      // "installed", or the error that failed the install.
      install: () => {
        tablet.installing++;
        return dispatch("install").done.then(() => "installed", error => error)
          .finally(() => tablet.installing--);
      },
      // A page of the folder whose program has started, which has the worker tidy.
      started: id => dispatch("message", { data: "started", source: { id } }).done,
      // A visit to the folder: the page that answers it, or the error.
      visit: id => dispatch("fetch", {
        request: { method: "GET", url: scope, mode: "navigate" }, resultingClientId: id,
      }).answer.then(response => response.text(), error => error),
    };
  }

  async has(name) {
    return this.caches.has(name);
  }

  // Whether a store holds every file of its build and the whole mark.
  async whole(build) {
    for (const name of [...Object.keys(build.files), ".dimerello-whole"]) {
      if (!(await this.caches.match(scope + name, { cacheName: build.store })))
        return false;
    }
    return true;
  }

  async note(kind, name, value) {
    await (await this.caches.open(`dimerello ${scope} notes`))
      .put(noteOf(kind, name), new Response(JSON.stringify(value)));
  }

  // A tablet with build a kept whole, its worker active.
  static async with(a, source) {
    const tablet = new Tablet();
    tablet.server.serve(a);
    const worker = tablet.worker(a, source);
    assert.equal(await worker.install(), "installed");
    assert.ok(await tablet.whole(a));
    return [tablet, worker];
  }
}

const A = build("a"), B = build("b");

test("the fake cache storage keeps the Cache API's rules", async () => {
  const server = new Server();
  server.files.set("kept.txt", "kept");
  assert.deepEqual(await probe(new CacheStorage(server.fetch), "http://scuola.test/probe/"),
                   rules);
});

test("a store deleted as it becomes whole is never taken for whole", async t => {
  // Another worker's tidying deletes the newer build's store once its files are checked,
  // before its mark (the worker reads the list of stores to number it), or as the mark is
  // written. A visit in another tab, offline, comes as the worker looks its store over.
  const moments = {
    "before the mark": (step, what, tablet) => step === "keys" &&
      tablet.caches.stores.get(B.store)?.has(scope + "index.html"),
    "as the mark is written": (step, what) => step === "put" && what === wholeMark,
  };
  for (const [moment, now] of Object.entries(moments)) {
    await t.test(moment, async () => {
      const [tablet, older] = await Tablet.with(A);
      tablet.server.serve(B);
      let marked = false, meanwhile = null;
      tablet.caches.when(async (step, what) => {
        if (!now(step, what, tablet))
          return false;
        await tablet.caches.delete(B.store);
        return true;
      });
      tablet.caches.when(async (step, what) => {
        marked ||= step === "put" && what === wholeMark;
        if (!marked || step !== "match" || what !== B.store || meanwhile)
          return false;
        tablet.server.down = true;
        meanwhile = older.visit("another tab");
        await meanwhile;
        tablet.server.down = false;
        return true;
      });
      assert.notEqual(await tablet.worker(B).install(), "installed");
      assert.ok(!(await tablet.has(B.store)) || await tablet.whole(B),
                "a store marked whole without its files");
      assert.equal(await meanwhile, A.files["index.html"]);
      // Offline, the next visit is answered from the older build's store.
      tablet.server.down = true;
      assert.equal(await older.visit("next"), A.files["index.html"]);
    });
  }
});

test("a store being filled stays while another worker tidies", async t => {
  // The newer build's worker fills its store, its program slow to arrive, while a page of
  // the older build starts and its worker tidies. The begun note is the one this worker
  // writes, or the one written by the workers of earlier pages.
  const cases = {
    // First tried 23 h 30 min ago, tried again now; the program takes an hour.
    "a try late in the day": { source: template, first: -23.5 * HOUR, slow: HOUR },
    "the worker of earlier pages tidying": { source: earlier, first: null, slow: HOUR },
  };
  for (const [name, { source, first, slow }] of Object.entries(cases)) {
    await t.test(name, async () => {
      const [tablet, older] = await Tablet.with(A, source);
      tablet.server.serve(B);
      if (first !== null) {
        await tablet.note("tries", B.store, { time: tablet.now + first, tries: 1 });
        await tablet.note("begun", B.store, tablet.now + first);
      }
      const held = tablet.server.hold(B.program);
      const installing = tablet.worker(B).install();
      await held.asked;
      tablet.now += slow;
      tablet.pages.add("lesson");
      await older.started("lesson");
      assert.ok(await tablet.has(B.store), "the store being filled was deleted");
      held.release();
      assert.equal(await installing, "installed");
      assert.ok(await tablet.whole(B));
    });
  }
});

test("a store left half filled goes at the next tidying", async () => {
  // Its worker stopped a minute ago (the tablet put to sleep), no worker is being
  // installed: whatever its notes say, nothing fills it any more.
  const [tablet, worker] = await Tablet.with(A);
  const half = `dimerello ${scope} ${"0".repeat(16)}`;
  await (await tablet.caches.open(half)).put(scope + "index.html", new Response("half"));
  await tablet.note("begun", half, tablet.now - 60 * 1000);
  await tablet.note("tries", half, { time: tablet.now - 60 * 1000, tries: 1 });
  tablet.pages.add("lesson");
  await worker.started("lesson");
  assert.ok(!(await tablet.has(half)));
  assert.ok(await tablet.whole(A));
});

test("a clock a year ahead, then set right, holds no build back", async () => {
  const [tablet] = await Tablet.with(A);
  tablet.server.serve(B);
  // The server refuses a file of the newer build while the tablet's clock runs ahead.
  tablet.server.files.delete("dimerello.webmanifest");
  const right = tablet.now;
  tablet.now += YEAR;
  const newer = tablet.worker(B);
  for (let attempt = 0; attempt < 3; attempt++)
    assert.match(String(await newer.install()), /HTTP 404/);
  tablet.server.asked.length = 0;
  assert.match(String(await newer.install()), /given up after 3 tries/);
  assert.deepEqual(tablet.server.asked, [], "a build given up is not downloaded");
  // The clock set right, the server mended, two days on.
  tablet.now = right + 2 * DAY;
  tablet.server.serve(B);
  assert.equal(await newer.install(), "installed");
  assert.ok(await tablet.whole(B));
});

test("a visit's note keeps its store while it is recent", async t => {
  // An older build's store that a visit noted as answering its page, in a tab since
  // closed: the store stays while the note is younger than a minute, and goes once it is
  // older, or noted in the clock's future.
  const Z = build("c");
  const cases = [
    ["half a minute ago", -30 * 1000, true],
    ["an hour ago", -HOUR, false],
    ["a minute ahead", 60 * 1000, false],
    ["a year ahead", YEAR, false],
  ];
  for (const [name, age, kept] of cases) {
    await t.test(name, async () => {
      const [tablet] = await Tablet.with(Z);
      tablet.server.serve(A);
      const worker = tablet.worker(A);
      assert.equal(await worker.install(), "installed");
      await tablet.note("visit", "closed tab", { name: Z.store, time: tablet.now + age });
      tablet.pages.add("lesson");
      await worker.started("lesson");
      assert.equal(await tablet.has(Z.store), kept);
    });
  }
});

test("a page of another build on the server costs no download and no try", async t => {
  // The folder half replaced: the page of one build beside the worker of the other, either
  // way round, for longer than a worker tries a build.
  for (const [worker, page] of [[B, A], [A, B]]) {
    await t.test(`the worker of ${worker.id}, the page of ${page.id}`, async () => {
      const tablet = new Tablet();
      tablet.server.serve(worker);
      tablet.server.files.set("index.html", page.files["index.html"]);
      const installing = tablet.worker(worker);
      for (let attempt = 0; attempt < 5; attempt++) {
        tablet.server.asked.length = 0;
        assert.match(String(await installing.install()), /another build/);
        assert.deepEqual(tablet.server.asked, ["index.html"]);
      }
      // The next update mends the folder: the build is kept at once, each file asked for
      // once.
      tablet.server.serve(worker);
      tablet.server.asked.length = 0;
      assert.equal(await installing.install(), "installed");
      assert.ok(await tablet.whole(worker));
      assert.deepEqual(tablet.server.asked.sort(), Object.keys(worker.files).sort());
    });
  }
});
