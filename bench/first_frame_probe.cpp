// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into a program to time its start: once the first window has painted its first
// frame, prints the time since DIMERELLO_BENCH_T0 (CLOCK_MONOTONIC, ns, set by the
// harness just before it started the process) and the peak resident memory, then ends
// the process at once; or, with DIMERELLO_BENCH_GO_ON set, lets it go on (for what comes
// after the first frame: the voice).
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class FirstFrameProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!m_seen && event->type() == QEvent::Paint && widget && widget->isWindow()) {
            m_seen = true;
            // Report once this paint, its children's and the flush to the screen are done.
            QTimer::singleShot(0, [] {
                const long long t0 = qEnvironmentVariable("DIMERELLO_BENCH_T0").toLongLong();
                std::printf("%.3f %ld\n", double(monotonicNs() - t0) / 1e6, peakResidentKb());
                std::fflush(stdout);
                if (!qEnvironmentVariableIsSet("DIMERELLO_BENCH_GO_ON"))
                    std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    qApp->installEventFilter(new FirstFrameProbe);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
