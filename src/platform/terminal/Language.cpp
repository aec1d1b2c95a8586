// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/Language.h"

#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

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

QString Language::translate(const char *context, const char *source)
{
    // Loaded once, by whichever thread asks first; null for English.
    static const QTranslator *const translation = []() -> const QTranslator * {
        if (chosen(QLocale::system().uiLanguages()) != u"it"_s)
            return nullptr;
        static QTranslator italian;
        return italian.load(u":/translations/dimerello_it.qm"_s) ? &italian : nullptr;
    }();
    if (translation) {
        if (QString text = translation->translate(context, source); !text.isNull())
            return text;
    }
    return QString::fromUtf8(source);
}
