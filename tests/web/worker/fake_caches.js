// SPDX-License-Identifier: GPL-3.0-or-later
// A browser's cache storage, as the worker meets it, kept in memory: each store a map of
// addresses to answers, under the rules that the worker's bookkeeping hinges on, which
// cache_rules.js checks against Chromium's own.
"use strict";

const address = what => {
  const url = new URL(typeof what === "string" ? what : what.url);
  return url.href;
};
const withoutSearch = href => {
  const url = new URL(href);
  url.search = "";
  return url.href;
};

class Cache {
  // A Cache object names the store that it was opened on, not the name: once the store is
  // deleted, what is written through it goes nowhere that open() or match() sees.
  constructor(storage, entries) {
    this.storage = storage;
    this.entries = entries;
  }

  async match(request, options = {}) {
    const wanted = options.ignoreSearch ? withoutSearch(address(request)) : address(request);
    for (const [key, response] of this.entries) {
      if ((options.ignoreSearch ? withoutSearch(key) : key) === wanted)
        return response.clone();
    }
    return undefined;
  }

  async put(request, response) {
    const key = address(request);
    await this.storage.happens("put", key);
    // The answer is read whole as it is kept, as a browser does.
    const body = await response.arrayBuffer();
    this.entries.set(key, new Response(body, {
      status: response.status, statusText: response.statusText, headers: response.headers,
    }));
  }

  // All of the answers or none: one refused fails the whole, and nothing is kept.
  async addAll(requests) {
    const responses = await Promise.all(requests.map(async request => {
      const response = await this.storage.fetch(request);
      if (!response.ok)
        throw new TypeError(`${address(request)}: HTTP ${response.status}`);
      return [request, response];
    }));
    for (const [request, response] of responses)
      await this.put(request, response);
  }

  async keys() {
    return [...this.entries.keys()].map(url => new Request(url));
  }

  async delete(request) {
    return this.entries.delete(address(request));
  }
}

class CacheStorage {
  // fetch: what addAll asks the network with.
  constructor(fetch) {
    this.fetch = fetch;
    this.stores = new Map();
    // What another worker does at a given moment: hooks called before each step.
    this.hooks = [];
  }

  // Calls hook(step, what) before each step ("keys", "open", "put", "match" by a store's
  // name); one that returns true is done and called no more.
  when(hook) {
    this.hooks.push(hook);
  }

  async happens(step, what) {
    for (const hook of [...this.hooks]) {
      if (await hook(step, what))
        this.hooks.splice(this.hooks.indexOf(hook), 1);
    }
  }

  // Opening a store that is not there makes it, empty.
  async open(name) {
    await this.happens("open", name);
    if (!this.stores.has(name))
      this.stores.set(name, new Map());
    return new Cache(this, this.stores.get(name));
  }

  async has(name) {
    return this.stores.has(name);
  }

  async delete(name) {
    return this.stores.delete(name);
  }

  async keys() {
    await this.happens("keys");
    return [...this.stores.keys()];
  }

  // Looks in one store by name, which it never makes, or in every store in the order in
  // which they were made.
  async match(request, options = {}) {
    if (options.cacheName !== undefined)
      await this.happens("match", options.cacheName);
    const names = options.cacheName === undefined ? [...this.stores.keys()] : [options.cacheName];
    for (const name of names) {
      const entries = this.stores.get(name);
      if (!entries)
        continue;
      const found = await new Cache(this, entries).match(request, options);
      if (found)
        return found;
    }
    return undefined;
  }
}

module.exports = { CacheStorage };
