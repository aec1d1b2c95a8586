// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/Language.h"

#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {
// Read by any thread, once choose() has filled it.
QTranslator *translation = nullptr;
} // namespace

QString Language::chosen(const QStringList &preferred)
{
    for (const QString &language : preferred) {
        // "it", "it-IT", "it_CH", "it-Latn-IT"; the C locale names no language.
        const QString code = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (code == u"it"_s || code == u"en"_s)
            return code;
    }
    return u"en"_s;
}

void Language::choose()
{
    if (chosen(QLocale::system().uiLanguages()) != u"it"_s)
        return;
    static QTranslator italian;
    if (italian.load(u":/translations/dimerello_it.qm"_s))
        translation = &italian;
}

QString Language::translate(const char *context, const char *source)
{
    if (translation) {
        if (QString text = translation->translate(context, source); !text.isNull())
            return text;
    }
    return QString::fromUtf8(source);
}
