// SPDX-License-Identifier: GPL-3.0-or-later
// Prints where the desktop program really puts each control of its two windows, as JSON:
// for each window, each named widget's rectangle in the window's own area (x, y, width,
// height), whether it shows, the size in pixels of its font as drawn, the text it shows
// and a label's colours; and the controls in the order that Tab visits them. The web
// page's tests hold the page's windows against it.
#include "MainUnit.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
QJsonObject controls(QWidget *window)
{
    QJsonObject found;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Qt's own parts of a control (the selector's field, a list's viewport) have names
        // of Qt's, or none.
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_"_s))
            continue;
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QJsonObject control;
        control.insert(u"rect"_s, QJsonArray {rect.x(), rect.y(), rect.width(), rect.height()});
        control.insert(u"shown"_s, widget->isVisibleTo(window));
        control.insert(u"fontPixels"_s, QFontInfo(widget->font()).pixelSize());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            control.insert(u"text"_s, label->text());
            // A label's colours, as the form gives them: its text's, and its own
            // background where it paints one.
            control.insert(u"colour"_s, label->palette().color(label->foregroundRole()).name());
            if (label->autoFillBackground())
                control.insert(u"fill"_s, label->palette().color(label->backgroundRole()).name());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            control.insert(u"text"_s, button->text());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            control.insert(u"text"_s, memo->toPlainText());
        else if (auto *selector = qobject_cast<QComboBox *>(widget))
            control.insert(u"text"_s, selector->currentText());
        found.insert(name, control);
    }
    return found;
}

// The named controls that Tab reaches, in turn, from the one that has the focus as the
// window opens.
QJsonArray tabOrder(QWidget *window)
{
    QJsonArray order;
    QWidget *const first = window->focusWidget() ? window->focusWidget() : window;
    QWidget *widget = first;
    do {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(u"qt_"_s) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isEnabled() && widget->isVisibleTo(window))
            order.append(name);
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return order;
}
} // namespace

int main(int argc, char *argv[])
{
    Application application(argc, argv);
    TMainForm exercise;
    exercise.show();
    TForm1 credits;
    credits.show();
    if (!QTest::qWaitForWindowExposed(&exercise) || !QTest::qWaitForWindowExposed(&credits))
        return 1;
    QJsonObject windows;
    for (QWidget *window : {static_cast<QWidget *>(&exercise), static_cast<QWidget *>(&credits)})
        windows.insert(
            window->objectName(),
            QJsonObject {{u"controls"_s, controls(window)}, {u"tabOrder"_s, tabOrder(window)}});
    QTextStream(stdout) << QJsonDocument(windows).toJson(QJsonDocument::Compact);
    return 0;
}
