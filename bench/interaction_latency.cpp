// SPDX-License-Identifier: GPL-3.0-or-later
// Measures, in-process, how long the learner waits: from a click on an answer label to
// the input box's first painted frame, and from Enter in it to the verdict's first
// painted frame. Prints medians and maxima over a number of rounds.
#include "MainUnit.h"
#include "platform/Application.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Watches for the first paint of each dialog and answers it once it has shown.
class Learner : public QObject
{
public:
    QElapsedTimer clock;
    qint64 clicked = 0, inputShown = 0, entered = 0, verdictShown = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || event->type() != QEvent::Paint || dialog == m_last)
            return false;
        m_last = dialog;
        const bool verdict = qobject_cast<QMessageBox *>(dialog) != nullptr;
        // Read the clock once this frame is complete.
        QTimer::singleShot(0, dialog, [this, dialog, verdict] {
            if (verdict) {
                verdictShown = clock.nsecsElapsed();
                QTest::keyClick(dialog, Qt::Key_Return);
            } else {
                inputShown = clock.nsecsElapsed();
                QTest::keyClicks(dialog->focusWidget(), u"decina"_s);
                entered = clock.nsecsElapsed();
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            }
        });
        return false;
    }

private:
    QObject *m_last = nullptr;
};
} // namespace

int main(int argc, char *argv[])
{
    Application application(argc, argv);
    Application::setTitle(u"Dimerello"_s);
    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *label = form.findChild<QLabel *>(u"LabelCo"_s);
    const QPoint at = label->mapTo(&form, label->rect().center());

    Learner learner;
    application.installEventFilter(&learner);
    constexpr int rounds = 41;
    std::vector<double> toInput, toVerdict;
    for (int round = 0; round < rounds; ++round) {
        learner.clock.start();
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
        toInput.push_back(double(learner.inputShown) / 1e6);
        toVerdict.push_back(double(learner.verdictShown - learner.entered) / 1e6);
    }
    std::printf(
        "| platform | rounds | click to input box | Enter to verdict |\n|---|---|---|---|\n");
    std::printf("| %s | %d | median %.2f ms, max %.2f ms | median %.2f ms, max %.2f ms |\n",
                qPrintable(QGuiApplication::platformName()), rounds, median(toInput),
                *std::max_element(toInput.begin(), toInput.end()), median(toVerdict),
                *std::max_element(toVerdict.begin(), toVerdict.end()));
    return form.score() == rounds ? 0 : 1;
}
