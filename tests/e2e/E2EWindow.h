#pragma once
// What the end-to-end clients that drive the tool's real main window inside
// txhost share: the scenario folder, English texts and a settings folder of
// the client's own, real services, and the lookups on the window.

#include "E2ETrace.h"
#include "TestSettings.h"

#include "devices/DeviceListView.h"
#include "iopanel/IoControlArea.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"

#include <QObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class E2EWindowTest : public QObject
{
protected:
    // Reads the scenario folder (TARVEX_E2E_DIR, set by script), opens the
    // settings and makes the real services; a client makes its window after.
    // Callers stop when QTest::currentTestFailed().
    void openServices(const char *script)
    {
        m_dir = qEnvironmentVariable("TARVEX_E2E_DIR");
        QVERIFY2(!m_dir.isEmpty(),
                 qPrintable(QStringLiteral("TARVEX_E2E_DIR is not set; run this through %1").arg(QLatin1String(script))));
        QVERIFY(m_appDir.isValid());
        installFontSubstitutes();
        OpenTestSettings(m_appDir.path());
        m_services = std::make_unique<QtServices>();
    }

    // Makes the main window unless the client made it, and shows it: showing
    // opens the UDP endpoint, as at a real start. Callers stop when
    // QTest::currentTestFailed().
    void showMainWindow()
    {
        if (!m_main)
            m_main = std::make_unique<MainWindow>(testSession(), *m_services);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_main->engine().udpLink().isOpen());
    }

    void closeServices()
    {
        m_main.reset();
        m_services.reset();
        CloseTestSettings();
    }

    DeviceListView &list() const { return *m_main->deviceSide()->list(); }
    IoControlArea &ctrl() const { return *m_main->ioArea(); }
    // The I/O area's holder, as tall as the panels need.
    QWidget *ioHolder() const { return m_main->findChild<QWidget *>(QStringLiteral("pnl_IOTCtrl")); }
    QString status() const { return m_main->stateText(0); }
    DeviceTile *tileAt(const QString &ip) const
    {
        return list().tileAt(m_main->engine().devices().indexOfAddress(ip));
    }
    // The trace of simulator n of the scenario.
    QList<TTraceLine> trace(int n) const { return ReadTrace(m_dir + QStringLiteral("/sim%1.jsonl").arg(n)); }

    QString m_dir;
    QTemporaryDir m_appDir;
    std::unique_ptr<QtServices> m_services;
    std::unique_ptr<MainWindow> m_main;
};
