// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise in the browser's own elements: the windows' markup, made from the forms at
// build time, and the exercise's rules, a WebAssembly module of their own (src/page). The
// rules ask the window for what the learner is to see and hear through the functions below;
// the elements hand the rules what the learner does through the module's handlers. The
// boxes that wait for an answer are modal <dialog>s; the context menu opens by right click,
// long touch, Shift+F10 or the menu key.
"use strict";
(() => {
  const byId = id => document.getElementById(id);
  // The teacher's texts by language, put in from translations/ as the page is built
  // (tools/page_texts.py); Qt's lupdate reads the texts asked for below from this file.
  const teachersTexts = {/*@TEACHERS_TEXTS@*/};
  // The texts are written in English: a browser whose first language is English has them.
  const teachersLanguage = navigator.languages.map(tag => tag.split("-")[0].toLowerCase())
    .find(language => language === "en" || language in teachersTexts);
  const qsTranslate = (context, text) =>
    teachersTexts[teachersLanguage]?.[context]?.[text] ?? text;
  // The blue labels and the quiz's controls, in the order the rules number them.
  const labels = ["LabelCo", "LabelEv", "LabelEa", "LabelEs", "LabelFl"].map(byId);
  const places = labels.map(label => label.getAttribute("aria-label"));
  const field = byId("ComboBox1");
  const list = byId("ComboBox1-list");
  const opener = byId("ComboBox1-button");
  const controls = [field, byId("cdmPlay"), byId("cdmStop")];
  const menu = byId("PopupMenu1");
  const credits = byId("Form1");
  const inputBox = byId("input-box");
  const messageBox = byId("message-box");

  let module, memory;
  const read = (pointer, length) =>
    length ? String.fromCharCode(...new Uint16Array(memory.buffer, pointer, length)) : "";
  // A text for the module, cut to what its buffer holds: the length to hand it.
  const write = text => {
    const room = new Uint16Array(memory.buffer, module.textBuffer(), module.textCapacity());
    const units = text.slice(0, room.length);
    for (let i = 0; i < units.length; ++i)
      room[i] = units.charCodeAt(i);
    return units.length;
  };

  // --- The voice: the browser's own speech, with ?voce ---
  const voice = (() => {
    const wanted = new URLSearchParams(location.search).has("voce");
    const speech = globalThis.speechSynthesis;
    let told = false, waiting = null, chosen, touched = false, listAwaited = null;
    const tell = why => {
      if (told)
        return;
      told = true;
      console.warn(why);
      showVoiceNote(why);
    };
    // Looked for again only when the browser's list changes: a desktop may list thousands.
    const italian = () => {
      if (chosen !== undefined)
        return chosen;
      const all = speech.getVoices();
      const voices = all.filter(v => v.lang.toLowerCase().split(/[-_]/)[0] === "it");
      const found = voices.find(v => v.localService) || voices[0] || null;
      if (all.length > 0)
        chosen = found;
      return found;
    };
    // Browsers speak only once the learner has touched the page: a text that comes before
    // waits for the first touch or key, unless that brings a text of its own.
    const sayWaiting = () => {
      if (waiting === null)
        return;
      const found = italian();
      if (!(touched || navigator.userActivation?.hasBeenActive))
        return;
      if (!found) {
        if (chosen === null)
          tell(texts.noItalian);
        // A browser that lists no voice at all may still be loading them, or have none (a
        // Linux desktop's without a speech service): after a while it is taken to have none.
        else if (listAwaited === null)
          listAwaited = setTimeout(() => {
            if (chosen === undefined && speech.getVoices().length === 0)
              tell(texts.noItalian);
          }, 5000);
        return;
      }
      showVoiceNote(null);
      const utterance = new SpeechSynthesisUtterance(waiting);
      waiting = null;
      utterance.lang = found.lang;
      utterance.voice = found;
      speech.cancel();
      speech.speak(utterance);
    };
    if (wanted && speech) {
      speech.addEventListener("voiceschanged", () => { chosen = undefined; sayWaiting(); });
      for (const type of ["pointerup", "keydown"]) {
        addEventListener(type, () => { touched = true; sayWaiting(); }, { capture: true });
      }
    }
    return {
      on: wanted,
      say(text) {
        if (!wanted)
          return;
        if (!speech) {
          tell(texts.noSpeech);
          return;
        }
        // As the rules read it (their module's aloud): the same words on every system.
        const spoken = read(module.textBuffer(), module.aloud(write(text)));
        if (!spoken)
          return;
        waiting = spoken;
        sayWaiting();
      },
    };
  })();
  // Why the page stays silent, told once, on the browser's console and below the window, in
  // the teacher's language: the browser's, where translations/ has it, else English.
  const texts = {
    noSpeech: qsTranslate("BrowserVoice",
      "Dimerello: this browser has no speech, so the program stays silent. A recent " +
      "Chrome, Edge, Firefox or Safari has it."),
    noItalian: qsTranslate("BrowserVoice",
      "Dimerello: this browser has no Italian voice, and another language's would read " +
      "the words wrong, so the program stays silent. An Italian voice can be added in the " +
      "speech settings of the tablet or computer."),
  };

  // Said below the window as well, for a teacher who has no console to look at (a tablet's);
  // gone once a voice speaks after all.
  const voiceNote = byId("voice-note");
  const noteGap = 8;
  function showVoiceNote(why) {
    if (voiceNote.hidden === (why === null))
      return;
    voiceNote.textContent = why ?? "";
    voiceNote.hidden = why === null;
    fitViewport();
    placeWindow();
  }

  // --- Boxes that wait: the input box and the message box ---
  // A box is heard through the focus, which it takes itself as it opens: a screen reader
  // reads its caption and its text (a live region of the page, under the modal box, is
  // inert). Then it hands the focus on to its field or its OK. A field that takes the focus
  // at once, as the browser hides the page under the box, is taken by Orca in silence, and
  // Orca stays in its browse mode, where typed letters move its reading instead of writing;
  // and Orca drops the box's words when the next focus follows within a frame or two
  // (Orca 43 beside Firefox ESR; a tenth of a second was enough). A key pressed before
  // that hands the focus on at once, and goes to the field or the button.
  const handOnAfter = 150;
  let openBox = null;
  // The box closes with its answer; the focus goes back where it was, and the rules go on
  // (another box may open at once).
  const closeBox = answer => {
    const { box, before, handOn } = openBox;
    clearTimeout(handOn);
    openBox = null;
    box.close();
    before?.focus({ preventScroll: true });
    module.closeBox(write(answer));
  };
  // A box that a tap or a click opens gives its field or its OK the focus at once, within
  // the learner's own tap: Safari on an iPad raises its keyboard only then, and a screen
  // reader on a tablet reads the field that the focus lands in.
  let byPointer = false;
  const openModal = (box, target, answerOnClose) => {
    const before = document.activeElement;
    box.showModal();
    box.focus();
    openBox = { box, before, target, answerOnClose,
                handOn: setTimeout(() => handFocusOn(box), handOnAfter) };
    if (byPointer)
      handFocusOn(box);
  };
  // The rules open a box, if any, within the handler that the page calls: a click of a
  // pointer counts at least one press, one that a key or a screen reader makes none.
  const pressed = (event, handler) => {
    byPointer = event.detail > 0;
    try {
      handler();
    } finally {
      byPointer = false;
    }
  };
  const handFocusOn = box => {
    if (openBox?.box !== box)
      return;
    clearTimeout(openBox.handOn);
    if (document.activeElement === box) {
      openBox.target.focus();
      openBox.target.select?.();
    }
  };
  // Esc, and the title bar's close button, answer as Cancel (input box) or OK (message).
  // A browser may close a box by itself (Esc pressed twice, with no cancel event the second
  // time): that answers the same way, so that the steps after it always go on.
  for (const box of [inputBox, messageBox]) {
    box.addEventListener("keydown", () => handFocusOn(box), { capture: true });
    box.addEventListener("cancel", event => {
      event.preventDefault();
      if (openBox?.box === box)
        closeBox(openBox.answerOnClose());
    });
    box.addEventListener("close", () => {
      // Not the page's own closing, which a box that opened again at once outlives.
      if (openBox?.box === box && !box.open)
        closeBox(openBox.answerOnClose());
    });
    box.querySelector(".close").addEventListener("click", () => {
      if (openBox?.box === box)
        closeBox(openBox.answerOnClose());
    });
  }
  const inputField = byId("input-box-field");
  let inputDefault = "";
  inputBox.querySelector("form").addEventListener("submit", event => {
    event.preventDefault();
    const ok = event.submitter?.value !== "cancel";
    closeBox(ok ? inputField.value : inputDefault);
  });
  messageBox.querySelector("form").addEventListener("submit", event => {
    event.preventDefault();
    closeBox("");
  });

  // --- The selector: an editable combobox ---
  let entries = [], selected = -1, highlighted = -1;
  const option = index => list.children[index];
  const showList = open => {
    list.hidden = !open;
    field.setAttribute("aria-expanded", String(open));
    if (open)
      highlight(selected >= 0 ? selected : 0);
    else
      field.removeAttribute("aria-activedescendant");
  };
  const highlight = index => {
    highlighted = Math.max(0, Math.min(entries.length - 1, index));
    for (const [i, element] of [...list.children].entries())
      element.setAttribute("aria-selected", String(i === highlighted));
    field.setAttribute("aria-activedescendant", option(highlighted).id);
    voice.say(entries[highlighted]);
  };
  // The learner chose an entry, or edited the field: the rules hear both alike.
  const changed = () => module.ComboBox1Change(selected, write(field.value));
  const choose = index => {
    selected = index;
    field.value = entries[index];
    showList(false);
    changed();
  };
  field.addEventListener("input", changed);
  field.addEventListener("keydown", event => {
    const open = !list.hidden;
    if (event.key === "ArrowDown" && event.altKey) {
      showList(true);
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      const step = event.key === "ArrowDown" ? 1 : -1;
      if (open)
        highlight(highlighted + step);
      else if (entries.length)
        choose(Math.max(0, Math.min(entries.length - 1, selected + step)));
    } else if (event.key === "Enter" && open) {
      choose(highlighted);
    } else if (event.key === "Escape" && open) {
      showList(false);
    } else {
      return;
    }
    event.preventDefault();
  });
  opener.addEventListener("click", () => {
    showList(list.hidden);
    field.focus();
  });
  // The focus stays in the field while the list is used, as a desktop's does.
  list.addEventListener("mousedown", event => event.preventDefault());
  opener.addEventListener("mousedown", event => event.preventDefault());
  list.addEventListener("click", event => {
    const index = [...list.children].indexOf(event.target.closest("[role=option]"));
    if (index >= 0)
      choose(index);
  });
  field.addEventListener("blur", () => setTimeout(() => {
    if (!list.contains(document.activeElement))
      showList(false);
  }));

  // --- The context menu of a label ---
  let menuLabel = -1, menuBefore = null;
  const items = [...menu.querySelectorAll("[role=menuitem]")];
  const focusItem = index => {
    const item = items[(index + items.length) % items.length];
    item.focus();
    voice.say(item.textContent);
  };
  const openMenu = (label, x, y) => {
    menuLabel = label;
    menuBefore = document.activeElement;
    menu.hidden = false;
    const bounds = menu.offsetParent.getBoundingClientRect();
    menu.style.left = `${Math.min(x - bounds.left, bounds.width - menu.offsetWidth)}px`;
    menu.style.top = `${Math.min(y - bounds.top, bounds.height - menu.offsetHeight)}px`;
    // The first word is current at once, so that a screen reader has one to read.
    focusItem(0);
  };
  const closeMenu = () => {
    menu.hidden = true;
    menuBefore?.focus({ preventScroll: true });
  };
  menu.addEventListener("keydown", event => {
    const at = items.indexOf(document.activeElement);
    const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 };
    if (event.key in moves)
      focusItem(moves[event.key]);
    else if (event.key === "Escape" || event.key === "Tab")
      closeMenu();
    else if (event.key === "Enter" || event.key === " ")
      items[at]?.click();
    else
      return;
    event.preventDefault();
  });
  menu.addEventListener("click", event => {
    const item = event.target.closest("[role=menuitem]");
    if (!item)
      return;
    closeMenu();
    pressed(event, () => module.PopupClick(menuLabel, write(item.textContent)));
  });
  document.addEventListener("pointerdown", event => {
    if (!menu.hidden && !menu.contains(event.target))
      closeMenu();
  }, { capture: true });
  // A touch on the menu that the system takes over chooses no word, and closes it.
  menu.addEventListener("pointercancel", () => closeMenu());

  // --- The blue labels: a click answers, a long touch or the menu key opens the menu ---
  const longTouch = 500, touchSlop = 10;
  labels.forEach((element, label) => {
    let touch = null;
    element.addEventListener("click", event => {
      if (touch?.opened) {
        event.preventDefault();
        return;
      }
      pressed(event, () => module.LabelClick(label));
    });
    element.addEventListener("contextmenu", event => {
      event.preventDefault();
      // A browser's own long touch, after the page's.
      if (!menu.hidden && menuLabel === label)
        return;
      if (touch)
        touch.opened = true;
      const keyboard = event.button === -1 || (event.clientX === 0 && event.clientY === 0);
      const box = element.getBoundingClientRect();
      openMenu(label, keyboard ? box.left : event.clientX, keyboard ? box.bottom : event.clientY);
    });
    element.addEventListener("keydown", event => {
      if ((event.key === "F10" && event.shiftKey) || event.key === "ContextMenu") {
        event.preventDefault();
        const box = element.getBoundingClientRect();
        openMenu(label, box.left, box.bottom);
      }
    });
    // Safari on iPadOS sends no contextmenu for a long touch: the page times its own. The
    // touch that opened the menu, or that the system took over, then presses nothing.
    element.addEventListener("pointerdown", event => {
      clearTimeout(touch?.timer);
      touch = null;
      if (event.pointerType !== "touch")
        return;
      const at = { x: event.clientX, y: event.clientY, opened: false };
      at.timer = setTimeout(() => {
        at.opened = true;
        openMenu(label, at.x, at.y);
      }, longTouch);
      touch = at;
    });
    element.addEventListener("pointermove", event => {
      if (touch && Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > touchSlop)
        clearTimeout(touch.timer);
    });
    // The system took the touch over: the menu that it opened closes, and nothing is pressed.
    element.addEventListener("pointercancel", () => {
      clearTimeout(touch?.timer);
      if (touch?.opened && !menu.hidden)
        closeMenu();
      if (touch)
        touch.opened = true;
    });
    element.addEventListener("pointerup", () => clearTimeout(touch?.timer));
  });

  // --- Buttons ---
  byId("cdmPlay").addEventListener("click", () => module.cdmPlayClick());
  byId("cdmStop").addEventListener("click", () => module.cdmPointsResultClick());
  byId("Button1").addEventListener("click", () => module.Button1Click());
  byId("BitBtn1").addEventListener("click",
                                   () => document.dispatchEvent(new Event("dimerello-ended")));
  byId("Form1-Button1").addEventListener("click", () => credits.close());
  // With the voice, a button says its caption when the mouse rests on it, as long as a
  // desktop waits to show a tool tip, and when the keyboard's Tab brings the focus to it;
  // not when the rules move the focus after a report, which that would cut off.
  if (voice.on) {
    const rest = 700;
    let tabbing = false;
    addEventListener("keydown", event => { tabbing = event.key === "Tab"; }, { capture: true });
    addEventListener("pointerdown", () => { tabbing = false; }, { capture: true });
    for (const id of ["cdmPlay", "cdmStop", "BitBtn1", "Button1"]) {
      const button = byId(id);
      const say = () => voice.say(button.textContent);
      let resting;
      const still = () => clearTimeout(resting);
      button.addEventListener("focus", () => tabbing && say());
      button.addEventListener("pointermove", event => {
        still();
        if (event.pointerType === "mouse")
          resting = setTimeout(say, rest);
      });
      for (const type of ["pointerleave", "pointerdown"])
        button.addEventListener(type, still);
    }
  }

  // --- What the rules ask of the page ---
  const page = {
    appendEntry(term, length) {
      const index = entries.push(read(term, length)) - 1;
      const element = document.createElement("li");
      element.id = `ComboBox1-option-${index}`;
      element.setAttribute("role", "option");
      element.setAttribute("aria-selected", "false");
      element.textContent = entries[index];
      list.append(element);
    },
    selectEntry(entry) {
      selected = entry;
      field.value = entries[entry];
    },
    writeLabel(label, text, length) {
      const term = read(text, length);
      labels[label].textContent = term;
      // Named by its term, as on the desktop, and by its place while it holds none.
      if (term)
        labels[label].removeAttribute("aria-label");
      else
        labels[label].setAttribute("aria-label", places[label]);
    },
    enableControl(control, enabled) {
      controls[control].disabled = !enabled;
      if (control === 0)
        opener.disabled = !enabled;
    },
    focusLabel(label) { labels[label].focus(); },
    focusControl(control) { controls[control].focus(); },
    inputBox(caption, captionLength, prompt, promptLength, defaultText, defaultLength) {
      const [said, asked] = [read(caption, captionLength), read(prompt, promptLength)];
      byId("input-box-caption").textContent = said;
      byId("input-box-prompt").textContent = asked;
      inputField.value = inputDefault = read(defaultText, defaultLength);
      openModal(inputBox, inputField, () => inputDefault);
      voice.say(`${said}. ${asked}`);
    },
    showMessage(text, length) {
      const message = read(text, length);
      byId("message-box-text").textContent = message;
      openModal(messageBox, messageBox.querySelector("button[value=ok]"), () => "");
      voice.say(message);
    },
    showCredits() {
      // At its own place and size; one that shows already comes to the front.
      if (credits.open)
        credits.close();
      credits.show();
      byId("Memo1").focus();
    },
    say(words, length) { voice.say(read(words, length)); },
  };

  // --- The page's life: the notice over the window, and the page kept for offline use ---
  const screenElement = byId("screen");
  const notice = byId("notice");
  const showNotice = id => {
    notice.hidden = id === null;
    // Only the wait for a slow line shows after a moment.
    notice.classList.toggle("now", id !== "loading");
    for (const part of ["loading", "failed", "ended"])
      byId(part).hidden = part !== id;
  };
  const fail = reason => {
    byId("reason").textContent = reason;
    showNotice("failed");
    byId("retry").focus();
  };
  byId("retry").addEventListener("click", () => location.reload());
  byId("again").addEventListener("click", () => location.reload());
  document.addEventListener("dimerello-ended", () => {
    // What the exercise leaves on the page is out of reach of screen readers and keys.
    screenElement.inert = true;
    showNotice("ended");
    byId("again").focus();
  });

  // On a screen narrower or lower than the window, such as a phone's, the browser shows the
  // page reduced so that the whole window fits; elsewhere one CSS pixel is one of the
  // desktop's at 96 dpi.
  const fitViewport = () => {
    const frame = byId("MainForm").getBoundingClientRect();
    // And the teacher's note below it, where it shows: the window stays in the middle.
    const note = voiceNote.hidden ? 0 : voiceNote.getBoundingClientRect().height + noteGap;
    const needed = { width: frame.width + 16, height: frame.height + 16 + 2 * note };
    let width = screen.width, height = screen.height;
    const landscape = matchMedia("(orientation: landscape)").matches;
    if ((width > height) !== landscape)
      [width, height] = [height, width];
    const scale = Math.min(1, width / needed.width, height / needed.height);
    // The scale as well as the width: a browser that has laid the page out already keeps
    // the scale it chose then unless told.
    const reduced = Math.ceil(width / scale);
    const content = scale < 1 ? `width=${reduced}, initial-scale=${width / reduced}`
                              : "width=device-width, initial-scale=1";
    document.querySelector('meta[name="viewport"]').setAttribute("content", content);
  };
  fitViewport();
  matchMedia("(orientation: landscape)").addEventListener("change", fitViewport);

  // The window stands on whole pixels, the page's and the device's, as a desktop's does, so
  // that its edges and its labels' are sharp at any pixel ratio and zoom (an engine may snap
  // a half pixel either way): centred, then moved to the nearest such place.
  const mainForm = byId("MainForm");
  // Moved by its offsets, which the layout takes in, not by a transform, which an engine
  // may paint blurred.
  const placeWindow = () => {
    mainForm.style.left = mainForm.style.top = "";
    const { x, y } = mainForm.getBoundingClientRect();
    const ratio = devicePixelRatio;
    const whole = at => {
      const near = Array.from({ length: 21 }, (_, step) => Math.floor(at) - 10 + step)
        .sort((a, b) => Math.abs(a - at) - Math.abs(b - at));
      const found = near.find(n => Math.abs(n * ratio - Math.round(n * ratio)) < 1e-6);
      return (found ?? near[0]) - at;
    };
    mainForm.style.left = `${whole(x + scrollX)}px`;
    mainForm.style.top = `${whole(y + scrollY)}px`;
    voiceNote.style.top = `${mainForm.getBoundingClientRect().bottom + scrollY + noteGap}px`;
  };
  placeWindow();
  addEventListener("resize", placeWindow);

  // The rules' module, named by what it holds: the service worker asks each page which
  // build it is still loading before it drops an older build's files.
  const rules = byId("rules").getAttribute("href");
  let started = false;
  const canKeep = "serviceWorker" in navigator;
  if (canKeep) {
    navigator.serviceWorker.onmessage = event => {
      if (event.data === "loading?" && event.ports[0])
        event.ports[0].postMessage({ loading: started ? null : rules });
    };
  }
  // Once the exercise runs, the browser is asked to keep the page, or to look for a newer
  // build on the server: a newer build's worker fetches all of it beside the lesson and
  // serves it from the next visit on, never the running one. Without service workers (a
  // browser without them, a page opened from a file), the page is not kept.
  const keepForOffline = () => {
    if (!canKeep)
      return;
    // A worker that takes the page over later (a newer build's, activating meanwhile) is
    // told too: the one told first may be on its way out, and tidies nothing then.
    const sayStarted = () => navigator.serviceWorker.controller?.postMessage("started");
    sayStarted();
    navigator.serviceWorker.addEventListener("controllerchange", sayStarted);
    navigator.serviceWorker.register("service-worker.js")
      .then(registration => navigator.serviceWorker.controller && registration.update())
      .catch(error => console.warn(error));
    keepForGood();
    performance.mark("dimerello-kept");
  };
  // A tablet short of space may drop what a page keeps, unless the browser keeps it for
  // good. Chromium and Safari decide that without asking (an installed page, one used
  // often); Firefox would ask the child, and is left to the teacher's page settings.
  const keepForGood = () => {
    if (!navigator.storage?.persist || /Firefox\//.test(navigator.userAgent))
      return;
    navigator.storage.persisted()
      .then(persisted => persisted || navigator.storage.persist())
      .catch(error => console.warn(error));
  };

  const start = async () => {
    let bytes, instance;
    try {
      if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        fail("Questo browser non pu\u00f2 aprire Dimerello. Serve un browser aggiornato: " +
             "Chrome, Edge, Firefox o Safari.");
        return;
      }
      const response = await fetch(rules);
      if (!response.ok)
        throw new Error(`${rules}: HTTP ${response.status}`);
      // Whole, not streamed: a few kilobytes, and a server that sends another type for
      // WebAssembly still serves it.
      bytes = await response.arrayBuffer();
    } catch (error) {
      console.error(error);
      fail("Non \u00e8 stato possibile scaricare Dimerello. " +
           "Controlla il collegamento a Internet e riprova.");
      return;
    }
    try {
      ({ instance } = await WebAssembly.instantiate(bytes, { page }));
    } catch (error) {
      console.error(error);
      fail("Dimerello non \u00e8 riuscito a partire in questo browser. Riprova.");
      return;
    }
    module = instance.exports;
    memory = module.memory;
    module._initialize();
    module.FormCreate();
    started = true;
    screenElement.inert = false;
    showNotice(null);
    field.focus();
    voice.say(byId("Label2").textContent);
    performance.mark("dimerello-started");
    document.dispatchEvent(new Event("dimerello-started"));
    // After the first frame, which the learner waits for: the worker's work waits as long.
    requestAnimationFrame(() => setTimeout(keepForOffline));
  };
  start().catch(error => {
    console.error(error);
    fail("Dimerello non \u00e8 riuscito a partire in questo browser. Riprova.");
  });
})();
