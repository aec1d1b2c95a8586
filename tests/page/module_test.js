// SPDX-License-Identifier: GPL-3.0-or-later
// The page's module as the page's script meets it: the real WebAssembly file, given a
// page of the test's own that keeps what each of its functions was asked (the labels' texts, the
// controls' states, the focus, the box that is open, the words read aloud), driven through
// the handlers that the page's elements call. What the rules decide is tested on the
// desktop already (tst_exerciserules); this holds what the module adds: the texts that
// cross its memory both ways, UTF-16 and of any length, and the steps that wait for a box
// going on when the page closes it.
// Usage: node module_test.js MODULE.wasm
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");

const bytes = fs.readFileSync(process.argv[2]);
const terms = ["Decina", "Unità", "1 Addendo", "2 Addendo", "Somma o totale"];
const [Co, Ev, Ea, Es, Fl] = [0, 1, 2, 3, 4];
const [Selector, Play, Stop] = [0, 1, 2];

// A new module and a page of its own, as a visit makes them.
function open() {
  let memory;
  const read = (pointer, length) =>
    String.fromCharCode(...new Uint16Array(memory.buffer, pointer, length));
  const page = {
    entries: [], selected: null, labels: ["", "", "", "", ""], enabled: {}, focus: null,
    box: null, said: [], credits: 0,
  };
  const functions = {
    appendEntry: (term, length, label) => page.entries.push([read(term, length), label]),
    selectEntry: entry => { page.selected = entry; },
    writeLabel: (label, text, length) => { page.labels[label] = read(text, length); },
    enableControl: (control, enabled) => { page.enabled[control] = !!enabled; },
    focusLabel: label => { page.focus = `label ${label}`; },
    focusControl: control => { page.focus = `control ${control}`; },
    inputBox: (caption, captionLength, prompt, promptLength, defaultText, defaultLength) => {
      assert.equal(page.box, null, "a box opened over another");
      page.box = { input: true, caption: read(caption, captionLength),
                   prompt: read(prompt, promptLength), text: read(defaultText, defaultLength) };
    },
    showMessage: (text, length) => {
      assert.equal(page.box, null, "a box opened over another");
      page.box = { message: read(text, length) };
    },
    showCredits: () => { page.credits += 1; },
    say: (words, length) => page.said.push(read(words, length)),
  };
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), { page: functions });
  const module = instance.exports;
  memory = module.memory;
  module._initialize();
  // What the page writes for the module: as many characters as fit, and how many it wrote.
  const write = text => {
    const buffer = new Uint16Array(memory.buffer, module.textBuffer(), module.textCapacity());
    const units = Array.from(text.slice(0, buffer.length), c => c.charCodeAt(0));
    buffer.set(units);
    return text.length;
  };
  return {
    page, module,
    type(text) { assert.ok(page.box && page.box.input, "no input box to type in"); page.box.text = text; },
    // The learner closes the box that is open: the input box with its text (OK), or the
    // message.
    close() {
      const box = page.box;
      assert.ok(box, "no box to close");
      page.box = null;
      assert.equal(module.closeBox(box.input ? write(box.text) : 0), 1);
      return box;
    },
    browse(entry) { module.ComboBox1Change(entry, write(terms[entry])); },
    menu(label, word) { module.PopupClick(label, write(word)); },
    aloud(text) { return read(module.textBuffer(), module.aloud(write(text))); },
  };
}

const cases = [];
const test = (name, steps) => cases.push([name, steps]);

test("the selector's list and the controls as the page opens", ({ page, module }) => {
  module.FormCreate();
  assert.deepEqual(page.entries, terms.map((term, label) => [term, label]));
  assert.deepEqual(page.enabled, { [Selector]: true, [Play]: true, [Stop]: false });
});

test("words for the voice come back through the buffer as the rules read them", t => {
  assert.equal(t.aloud("  Unità   e 1 Addendo "), "Unità e primo addendo");
  assert.equal(t.aloud(""), "");
  // Longer once read than the buffer holds: cut to it, never past it.
  const long = "2 Addendo ".repeat(40);
  const spoken = t.aloud(long);
  assert.equal(spoken.length, t.module.textCapacity());
  assert.ok(spoken.startsWith("secondo addendo secondo addendo"));
});

test("browsing writes each term, accents and all, and reads it aloud", t => {
  t.module.FormCreate();
  t.browse(1);
  t.browse(4);
  assert.deepEqual(t.page.labels, ["", "", "", "", "Somma o totale"]);
  assert.deepEqual(t.page.said, ["Unità", "Somma o totale"]);
});

// The input box's answer, as typed, for a label: what the learner then reads.
for (const [label, typed, verdict, written] of [
  [Co, "decina", "Esatto", "Decina"],
  [Ev, "Unità", "Esatto", "Unità"],
  [Ev, "UNITÀ", " Hai sbagliato, riprova", ""],
  [Fl, "Somma o totale ", " Hai sbagliato, riprova", ""],
  [Ea, "", " Hai sbagliato, riprova", ""],
  [Ea, "1 Addendo" + "x".repeat(400), " Hai sbagliato, riprova", ""],
]) {
  test(`typed "${typed.slice(0, 20)}" (${typed.length}) for label ${label}: ${verdict.trim()}`, t => {
    t.module.FormCreate();
    t.module.LabelClick(label);
    const asked = t.page.box;
    assert.deepEqual(asked, { input: true, caption: "Rifletti", prompt: "Scrivi che cosa indica!", text: "" });
    t.type(typed);
    t.close();
    assert.deepEqual(t.page.box, { message: verdict });
    assert.equal(t.page.labels[label], written);
    t.close();
    assert.equal(t.page.box, null);
  });
}

test("the 255 characters that the input box takes reach the module whole", t => {
  t.module.FormCreate();
  // A right answer, then blanks up to the field's whole length: wrong, every blank counts.
  t.module.LabelClick(Co);
  t.type("Decina".padEnd(255, " "));
  t.close();
  assert.deepEqual(t.page.box, { message: " Hai sbagliato, riprova" });
});

test("a word of a label's menu, and one under no label", t => {
  t.module.FormCreate();
  t.menu(Ea, "1 Addendo");
  assert.deepEqual(t.close(), { message: "Esatto" });
  assert.equal(t.page.labels[Ea], "1 Addendo");
  assert.equal(t.page.selected, 2);
  t.menu(-1, "Decina");
  assert.deepEqual(t.close(), { message: "sbagliato" });
});

test("a quiz: the fifth right answer's verdict, then the report, each box in its turn", t => {
  t.module.FormCreate();
  t.browse(0);
  t.module.cdmPlayClick();
  assert.equal(t.page.focus, `label ${Co}`);
  assert.deepEqual(t.page.enabled, { [Selector]: false, [Play]: false, [Stop]: true });
  assert.deepEqual(t.page.labels, ["", "", "", "", ""]);
  terms.forEach((term, label) => {
    t.module.LabelClick(label);
    t.type(term);
    assert.deepEqual(t.close(), { input: true, caption: "Rifletti", prompt: "Scrivi che cosa indica!", text: term });
    assert.deepEqual(t.close(), { message: "Esatto" });
  });
  assert.deepEqual(t.close(), { message: "hai dato 5 risposte esatte su 5 " });
  assert.equal(t.page.box, null);
  assert.deepEqual(t.page.labels, terms);
  assert.deepEqual(t.page.enabled, { [Selector]: true, [Play]: true, [Stop]: false });
  assert.equal(t.page.focus, `control ${Play}`);
});

test("Stop reports at once; a page that closes no box there closes nothing", t => {
  t.module.FormCreate();
  assert.equal(t.module.closeBox(0), 0);
  t.module.cdmPlayClick();
  t.menu(Co, "Decina");
  t.close();
  t.module.cdmPointsResultClick();
  assert.deepEqual(t.close(), { message: "hai dato 1 risposte esatte su 5 " });
  assert.equal(t.module.closeBox(0), 0);
});

test("Informazioni shows the credits at each click", t => {
  t.module.FormCreate();
  t.module.Button1Click();
  t.module.Button1Click();
  assert.equal(t.page.credits, 2);
});

let failed = 0;
for (const [name, steps] of cases) {
  try {
    steps(open());
    console.log(`ok: ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAIL: ${name}\n${error.stack}`);
  }
}
console.log(`${cases.length - failed} of ${cases.length} passed`);
process.exit(failed ? 1 : 0);
