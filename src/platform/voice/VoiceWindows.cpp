// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/VoiceEngine.h"

#include "platform/terminal/Language.h"
#include "platform/terminal/ReplyOutput.h"

#include <windows.h>

#include <sapi.h>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Where Windows lists the voices that its speech (SAPI) can speak with: its own list, which
// holds the voices that an Italian Windows ships, then Windows' newer speech's, which holds
// those that Settings add (Time and language, Speech) and which SAPI speaks with too.
constexpr std::array<const wchar_t *, 2> voiceLists {
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices",
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices",
};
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

// The first Italian voice of the lists, if any.
bool findItalianVoice(Reference<ISpObjectToken> &voice)
{
    for (const wchar_t *list : voiceLists) {
        Reference<ISpObjectTokenCategory> category;
        Reference<IEnumSpObjectTokens> found;
        if (SUCCEEDED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_ALL,
                                       IID_ISpObjectTokenCategory, category.out()))
            && SUCCEEDED(category->SetId(list, FALSE))
            && SUCCEEDED(category->EnumTokens(italian, nullptr, found.outTyped()))
            && found->Next(1, voice.outTyped(), nullptr) == S_OK)
            return true;
    }
    return false;
}

// A voice's name, as Windows' Settings show it.
QString nameOf(ISpObjectToken *voice)
{
    wchar_t *name = nullptr;
    if (FAILED(voice->GetStringValue(nullptr, &name)) || !name)
        return {};
    const QString text = QString::fromWCharArray(name);
    CoTaskMemFree(name);
    return text;
}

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
            tellOnTerminal(Language::translate("Voice",
                                               "Dimerello: Windows' speech is missing (error "
                                               "0x%1), so the program stays silent.")
                               .arg(static_cast<ulong>(made), 8, 16, QChar(u'0')));
            return;
        }
        Reference<ISpObjectToken> voice;
        if (!findItalianVoice(voice)) {
            tellOnTerminal(Language::translate(
                "Voice",
                "Dimerello: Windows has no Italian voice, so the program stays silent rather "
                "than read Italian with another language's voice (Settings, Time and "
                "language, Speech adds one)."));
            return;
        }
        if (const HRESULT taken = m_voice->SetVoice(voice.get()); FAILED(taken)) {
            const QString name = nameOf(voice.get());
            tellOnTerminal(
                Language::translate("Voice",
                                    "Dimerello: Windows' speech could not take its Italian "
                                    "voice%1 (error 0x%2), so the program stays silent.")
                    .arg(name.isEmpty() ? QString() : u" \""_s + name + u'"')
                    .arg(static_cast<ulong>(taken), 8, 16, QChar(u'0')));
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
                tellOnTerminal(Language::translate(
                    "Voice",
                    "Dimerello: a screen reader is running, so the program's own voice stays "
                    "silent while it does."));
            return;
        }
        const HRESULT spoken =
            m_voice->Speak(reinterpret_cast<const wchar_t *>(text.utf16()), flags, nullptr);
        if (FAILED(spoken)) {
            // Said once: a speech that cannot speak fails the same way each time.
            m_italian = false;
            tellOnTerminal(Language::translate("Voice",
                                               "Dimerello: Windows' speech did not speak (error "
                                               "0x%1), so the program stays silent.")
                               .arg(static_cast<ulong>(spoken), 8, 16, QChar(u'0')));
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
