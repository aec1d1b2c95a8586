// SPDX-License-Identifier: GPL-3.0-or-later
// A long session, in-process: 500 answers through the real input box and message boxes,
// as a class would give them in a morning. Prints the memory in use before, after a warm-up
// and at the end, and how long the learner waits: from a click on an answer label to the
// input box's first painted frame, and from Enter in it to the verdict's first painted
// frame (median, 99th percentile and maximum).
#include "MainUnit.h"
#include "platform/program/Application.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
constexpr int answers = 500;
constexpr int warmUp = 20;

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto at = size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

double residentMiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// Watches for the first paint of each dialog and answers it once it has shown: the right
// name for LabelCo, or a wrong one every third time.
class Learner : public QObject
{
public:
    QElapsedTimer clock;
    int round = 0;
    qint64 inputShown = 0, entered = 0, verdictShown = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || event->type() != QEvent::Paint || dialog == m_last)
            return false;
        m_last = dialog;
        const bool message = qobject_cast<QMessageBox *>(dialog) != nullptr;
        // Read the clock once this frame is complete.
        QTimer::singleShot(0, dialog, [this, dialog, message] {
            if (message) {
                // The verdict; a report that may follow it is dismissed the same way.
                if (verdictShown == 0)
                    verdictShown = clock.nsecsElapsed();
                QTest::keyClick(dialog, Qt::Key_Return);
            } else {
                inputShown = clock.nsecsElapsed();
                QTest::keyClicks(dialog->focusWidget(), round % 3 == 2 ? u"decine"_s : u"decina"_s);
                entered = clock.nsecsElapsed();
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            }
        });
        return false;
    }

private:
    // Cleared when the dialog goes: the next one may be made at the same address, as the
    // report is, right after the verdict that it follows.
    QPointer<QDialog> m_last;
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
    const double atStart = residentMiB();
    double afterWarmUp = 0;
    std::vector<double> toInput, toVerdict;
    for (int round = 0; round < answers; ++round) {
        learner.round = round;
        learner.verdictShown = 0;
        learner.clock.start();
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
        toInput.push_back(double(learner.inputShown) / 1e6);
        toVerdict.push_back(double(learner.verdictShown - learner.entered) / 1e6);
        if (round + 1 == warmUp)
            afterWarmUp = residentMiB();
    }
    const double atEnd = residentMiB();

    const auto spread = [](const std::vector<double> &ms) {
        return QString::asprintf("%.2f / %.2f / %.2f ms", percentile(ms, 0.5), percentile(ms, 0.99),
                                 percentile(ms, 1.0));
    };
    std::printf("| platform | answers | click to input box (median / p99 / max) | Enter to verdict "
                "(median / p99 / max) | memory at start | after %d | after %d |\n",
                warmUp, answers);
    std::printf("|---|---|---|---|---|---|---|\n");
    std::printf("| %s | %d | %s | %s | %.1f MiB | %.1f MiB | %.1f MiB |\n",
                qPrintable(QGuiApplication::platformName()), answers, qPrintable(spread(toInput)),
                qPrintable(spread(toVerdict)), atStart, afterWarmUp, atEnd);
    // Two answers in three are right.
    return form.score() == answers - answers / 3 ? 0 : 1;
}
