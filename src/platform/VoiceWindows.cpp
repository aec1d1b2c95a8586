// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VoiceEngine.h"

#include "platform/ReplyOutput.h"

#include <windows.h>

#include <sapi.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Where Windows lists the voices that its speech (SAPI) can speak with.
constexpr wchar_t voices[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
// A voice's languages are its attribute "Language", as language identifiers in hexadecimal:
// 410 is Italian.
constexpr wchar_t italian[] = L"Language=410";

// Holds one reference to a COM object, and gives it back.
template<typename Interface> class Reference
{
public:
    Reference() = default;
    ~Reference()
    {
        if (m_object)
            m_object->Release();
    }
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    Interface *operator->() const { return m_object; }
    Interface *get() const { return m_object; }
    void **out() { return reinterpret_cast<void **>(&m_object); }
    Interface **outTyped() { return &m_object; }

private:
    Interface *m_object = nullptr;
};

// Narrator, NVDA and JAWS set this while they run.
bool screenReaderRuns()
{
    BOOL running = FALSE;
    return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) && running;
}

// SAPI speaks on a thread of its own: a text asked for asynchronously returns at once.
class SapiVoice : public VoiceEngine
{
public:
    SapiVoice()
    {
        const HRESULT made =
            CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, m_voice.out());
        if (FAILED(made)) {
            tellOnTerminal(
                u"Dimerello: Windows' speech is missing (error 0x%1), so the program stays "
                u"silent."_s.arg(static_cast<ulong>(made), 8, 16, QChar(u'0')));
            return;
        }
        Reference<ISpObjectTokenCategory> category;
        Reference<IEnumSpObjectTokens> found;
        Reference<ISpObjectToken> voice;
        if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                    IID_ISpObjectTokenCategory, category.out()))
            || FAILED(category->SetId(voices, FALSE))
            || FAILED(category->EnumTokens(italian, nullptr, found.outTyped()))
            || found->Next(1, voice.outTyped(), nullptr) != S_OK) {
            tellOnTerminal(
                u"Dimerello: Windows has no Italian voice, so the program stays silent rather "
                u"than read Italian with another language's voice (Settings, Time and "
                u"language, Speech adds one)."_s);
            return;
        }
        if (const HRESULT taken = m_voice->SetVoice(voice.get()); FAILED(taken)) {
            tellOnTerminal(
                u"Dimerello: Windows' speech could not take its Italian voice (error 0x%1), "
                u"so the program stays silent."_s.arg(static_cast<ulong>(taken), 8, 16,
                                                      QChar(u'0')));
            return;
        }
        m_italian = true;
    }

    void say(const QString &text) override
    {
        if (!m_italian)
            return;
        const DWORD flags = SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML;
        if (screenReaderRuns()) {
            // Only cuts off what was still being said.
            m_voice->Speak(nullptr, SPF_ASYNC | SPF_PURGEBEFORESPEAK, nullptr);
            if (!std::exchange(m_toldScreenReader, true))
                tellOnTerminal(
                    u"Dimerello: a screen reader is running, so the program's own voice stays "
                    u"silent while it does."_s);
            return;
        }
        const HRESULT spoken =
            m_voice->Speak(reinterpret_cast<const wchar_t *>(text.utf16()), flags, nullptr);
        if (FAILED(spoken)) {
            // Said once: a speech that cannot speak fails the same way each time.
            m_italian = false;
            tellOnTerminal(
                u"Dimerello: Windows' speech did not speak (error 0x%1), so the program stays "
                u"silent."_s.arg(static_cast<ulong>(spoken), 8, 16, QChar(u'0')));
        }
    }

private:
    Reference<ISpVoice> m_voice;
    bool m_italian = false;
    bool m_toldScreenReader = false;
};
} // namespace

std::unique_ptr<VoiceEngine> VoiceEngine::start()
{
    return std::make_unique<SapiVoice>();
}
