// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a browser's cache storage that the worker's bookkeeping hinges on, tried on
// one: the same steps run on the fake of fake_caches.js (worker_test.js) and on Chromium's
// own (worker_chromium_test.py), and each must give what the Cache API says.
// probe(caches, base): base is an address whose "kept.txt" the server sends and whose
// "refused.txt" it refuses.
"use strict";

const rules = {
  // caches.open() of a deleted store makes it anew, empty.
  reopenedEmpty: true,
  // A Cache object kept past the deletion of its store still takes a write...
  lateWriteTaken: true,
  // ...that no later open() or match() sees.
  lateWriteSeenByOpen: false,
  lateWriteSeenByMatch: false,
  // caches.match() in a store by a name that is not there makes no store.
  matchMakesTheStore: false,
  // Cache.addAll() with one refused answer fails and keeps none of the others.
  addAllFails: true,
  addAllKeptAny: false,
};

async function probe(caches, base) {
  const name = "cache rules probe";
  const first = new URL("first", base).href;
  const late = new URL("late", base).href;
  const seen = {};
  await caches.delete(name);
  const kept = await caches.open(name);
  await kept.put(first, new Response("first"));
  await caches.delete(name);
  const reopened = await caches.open(name);
  seen.reopenedEmpty = (await reopened.keys()).length === 0;
  try {
    await kept.put(late, new Response("late"));
    seen.lateWriteTaken = true;
  } catch {
    seen.lateWriteTaken = false;
  }
  seen.lateWriteSeenByOpen = !!(await (await caches.open(name)).match(late));
  seen.lateWriteSeenByMatch = !!(await caches.match(late, { cacheName: name })) ||
                              !!(await caches.match(late));
  await caches.delete(name);
  await caches.match(first, { cacheName: name });
  seen.matchMakesTheStore = await caches.has(name);
  const all = await caches.open(name);
  try {
    await all.addAll([new URL("kept.txt", base).href, new URL("refused.txt", base).href]);
    seen.addAllFails = false;
  } catch {
    seen.addAllFails = true;
  }
  seen.addAllKeptAny = (await all.keys()).length > 0;
  await caches.delete(name);
  return seen;
}

if (typeof module !== "undefined")
  module.exports = { rules, probe };
