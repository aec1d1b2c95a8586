// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/VoiceEngine.h"

#include "platform/terminal/Language.h"

#include <emscripten.h>

namespace {
// The browser's own speech, with the system's voices: tablets and Chromebooks have Italian
// ones. Browsers speak only once the learner has touched the page (Safari only within the
// touch itself), so a text that comes before is kept, and said at the first touch or key,
// unless that touch brings a text of its own. The voices of some browsers come a moment
// after the page has started.
// clang-format off
EM_JS(void, dimerelloSay, (const char16_t *text, int length), {
    const speech = globalThis.speechSynthesis;
    const said = UTF16ToString(text, 2 * length);
    if (!Module.dimerelloVoice) Module.dimerelloVoice = {
        told: false,
        waiting: null,
        tell(why) {
            if (!this.told)
                console.warn(why);
            this.told = true;
        },
        // The Italian voice, once the browser has listed its voices (null where none is
        // Italian): looked for again only when the list changes, as a desktop browser may
        // list thousands (espeak-ng's 13,000 through speech-dispatcher), which takes a
        // frame or more to go through at each text.
        chosen: undefined,
        italian() {
            if (this.chosen !== undefined)
                return this.chosen;
            const all = speech.getVoices();
            const voices = all.filter(v => v.lang.toLowerCase().split(/[-_]/)[0] === "it");
            // A voice of the device's own works offline.
            const found = voices.find(v => v.localService) || voices[0] || null;
            if (all.length > 0)
                this.chosen = found;
            return found;
        },
        // Whether the page may speak: the learner has touched it (a browser without
        // navigator.userActivation tells only through the listeners below).
        touched: false,
        sayWaiting() {
            const text = this.waiting;
            if (text === null)
                return;
            // Looked for as a text comes, before the tap that lets it be said.
            const italian = this.italian();
            if (!(this.touched || navigator.userActivation?.hasBeenActive))
                return;
            if (!italian) {
                if (this.chosen === null)
                    this.tell(Module.dimerelloSilence.noItalian);
                return;
            }
            this.waiting = null;
            speech.cancel();
            const utterance = new SpeechSynthesisUtterance(text);
            utterance.lang = italian.lang;
            utterance.voice = italian;
            speech.speak(utterance);
        },
    };
    const voice = Module.dimerelloVoice;
    if (!speech) {
        voice.tell(Module.dimerelloSilence.noSpeech);
        return;
    }
    if (!voice.listening) {
        voice.listening = true;
        speech.addEventListener("voiceschanged", () => {
            voice.chosen = undefined;
            voice.sayWaiting();
        });
        // Before the program's own handlers: a touch that brings a text cuts this one off.
        for (const type of ["pointerup", "keydown"]) {
            window.addEventListener(type, () => {
                voice.touched = true;
                voice.sayWaiting();
            }, {capture: true});
        }
    }
    voice.waiting = said;
    voice.sayWaiting();
});

// Why the program stays silent, told once on the browser's console, in the teacher's
// language.
EM_JS(void, dimerelloTellSilence, (const char16_t *noSpeech, int noSpeechLength,
                                   const char16_t *noItalian, int noItalianLength), {
    Module.dimerelloSilence = {
        noSpeech: UTF16ToString(noSpeech, 2 * noSpeechLength),
        noItalian: UTF16ToString(noItalian, 2 * noItalianLength),
    };
});
// clang-format on

class BrowserVoice : public VoiceEngine
{
public:
    BrowserVoice()
    {
        const QString noSpeech = Language::translate(
            "BrowserVoice", "Dimerello: this browser has no speech, so the program stays silent.");
        const QString noItalian = Language::translate(
            "BrowserVoice",
            "Dimerello: this browser has no Italian voice, and another language's would read "
            "the words wrong, so the program stays silent.");
        dimerelloTellSilence(
            reinterpret_cast<const char16_t *>(noSpeech.utf16()), int(noSpeech.size()),
            reinterpret_cast<const char16_t *>(noItalian.utf16()), int(noItalian.size()));
    }

    void say(const QString &text) override
    {
        dimerelloSay(reinterpret_cast<const char16_t *>(text.utf16()), int(text.size()));
    }
};
} // namespace

std::unique_ptr<VoiceEngine> VoiceEngine::start()
{
    return std::make_unique<BrowserVoice>();
}
