// The version the windows show on Windows comes from the program file's
// version resource: tarvex.exe's and tarvexctl.exe's hold the project's
// version, and this program, whose resource holds another, shows that one.

#include "FakeServices.h"
#include "TestSettings.h"

#include "windows/AboutDialog.h"
#include "windows/ProgramVersion.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestProgramVersionWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The row below would prove nothing if both were alike.
        QVERIFY(QStringLiteral(TARVEX_TEST_VERSION) != QStringLiteral(TARVEX_VERSION));
    }

    void init() { OpenTestSettings(m_dir.path()); }
    void cleanup() { CloseTestSettings(); }

    void ofFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("version");
        QTest::newRow("tarvex.exe") << QStringLiteral(TARVEX_PROGRAM) << QStringLiteral("2.1.1.0");
        QTest::newRow("tarvexctl.exe") << QStringLiteral(TARVEXCTL_PROGRAM) << QStringLiteral(TARVEX_VERSION);
        QTest::newRow("this program") << QString() << QStringLiteral(TARVEX_TEST_VERSION);
        QTest::newRow("a text file") << QStringLiteral("text") << QString();
        QTest::newRow("a missing file") << QStringLiteral("missing") << QString();
    }

    void ofFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, version);
        if (path.isEmpty()) {
            path = QCoreApplication::applicationFilePath();
        } else if (path == QLatin1String("text")) {
            path = m_dir.filePath(QStringLiteral("text.exe"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a program");
        } else if (path == QLatin1String("missing")) {
            path = m_dir.filePath(QStringLiteral("missing.exe"));
        }
        QCOMPARE(fileVersionOf(path), version);
    }

    void aboutWindowShowsTheResource()
    {
        FakeServices services;
        AboutDialog about(services, QString());
        auto *label = about.findChild<QLabel *>(QStringLiteral("lbl_version"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral(" V") + QStringLiteral(TARVEX_TEST_VERSION));
        QVERIFY(programTitle().endsWith(QStringLiteral(" V") + QStringLiteral(TARVEX_TEST_VERSION)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestProgramVersionWin)
#include "tst_programversionwin.moc"
