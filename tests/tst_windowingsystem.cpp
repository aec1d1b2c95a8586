// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/LargerWindow.h"
#include "platform/windows/WindowingSystem.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowingSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void platformForTheSession_data();
    void platformForTheSession();
    void largerOverTheScaleSetAlready_data();
    void largerOverTheScaleSetAlready();
};

void TestWindowingSystem::platformForTheSession_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("argument");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("x11Display");
    QTest::addColumn<QString>("expected");

    const QString xwayland = u"xcb;wayland"_s;
    QTest::newRow("GNOME on Wayland: XWayland, which GNOME frames")
        << QString() << false << u"wayland"_s << u"GNOME"_s << true << xwayland;
    QTest::newRow("Ubuntu's GNOME names itself first")
        << QString() << false << u"wayland"_s << u"ubuntu:GNOME"_s << true << xwayland;
    QTest::newRow("names in any case")
        << QString() << false << u"Wayland"_s << u"gnome"_s << true << xwayland;
    QTest::newRow("GNOME on X11: Qt's own choice")
        << QString() << false << u"x11"_s << u"GNOME"_s << true << QString();
    QTest::newRow("GNOME on Wayland without XWayland: natively")
        << QString() << false << u"wayland"_s << u"GNOME"_s << false << QString();
    QTest::newRow("KDE on Wayland frames Qt's windows itself")
        << QString() << false << u"wayland"_s << u"KDE"_s << true << QString();
    QTest::newRow("a desktop whose name only contains GNOME's")
        << QString() << false << u"wayland"_s << u"GNOMEish"_s << true << QString();
    QTest::newRow("the user's setting stands")
        << u"wayland"_s << false << u"wayland"_s << u"GNOME"_s << true << QString();
    QTest::newRow("the user's -platform stands")
        << QString() << true << u"wayland"_s << u"GNOME"_s << true << QString();
    QTest::newRow("no session named")
        << QString() << false << QString() << QString() << true << QString();
}

void TestWindowingSystem::platformForTheSession()
{
    QFETCH(QString, setting);
    QFETCH(bool, argument);
    QFETCH(QString, sessionType);
    QFETCH(QString, desktop);
    QFETCH(bool, x11Display);
    QFETCH(QString, expected);

    WindowingSystem::Session session;
    session.platformSetting = setting;
    session.platformArgument = argument;
    session.sessionType = sessionType;
    session.currentDesktop = desktop;
    session.hasX11Display = x11Display;
    QCOMPARE(WindowingSystem::preferred(session), expected);
}

void TestWindowingSystem::largerOverTheScaleSetAlready_data()
{
    // QT_SCALE_FACTOR as the technician may have set it, and as --grande sets it: never
    // smaller than one and a half times the windows' own size.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("not set") << QByteArray() << QByteArray("1.5");
    QTest::newRow("twice as large already") << QByteArray("2") << QByteArray("3");
    QTest::newRow("a fraction") << QByteArray("1.25") << QByteArray("1.875");
    QTest::newRow("blanks round it") << QByteArray(" 2 ") << QByteArray("3");
    QTest::newRow("a comma, which Qt cannot read") << QByteArray("1,5") << QByteArray("1.5");
    QTest::newRow("not a number") << QByteArray("grande") << QByteArray("1.5");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("1.5");
    QTest::newRow("below zero") << QByteArray("-2") << QByteArray("1.5");
}

void TestWindowingSystem::largerOverTheScaleSetAlready()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, expected);
    QCOMPARE(LargerWindow::scaleFactor(before), expected);
}

QTEST_APPLESS_MAIN(TestWindowingSystem)
#include "tst_windowingsystem.moc"
