// Upgrade faults end to end, inside the test LAN's txhost: the real main
// window and upgrade window (offscreen) with their own sockets, against the
// simulators e2e_webup.sh starts in faults mode:
//   10.66.0.11  answers every upgrade, writes each accepted image to image1.bin
//   10.66.0.12  closes the upgrade connection once 3 blocks arrived
//   10.66.0.13  answers each frame 100 ms late; its link is taken down mid-upgrade
//   10.66.0.14  the simulator ends at once when 3 blocks arrived (power lost)
// Every wait is bounded.

#include "E2EWindow.h"
#include "UpgradeDialogControls.h"

#include "mainwindow/MainWindow.h"
#include "TestSettings.h"
#include "session/ProgramTexts.h"
#include "webimage/WebImage.h"
#include "webup/UpgradeDialog.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Good = QStringLiteral("10.66.0.11");
const QString Dropper = QStringLiteral("10.66.0.12");
const QString Slow = QStringLiteral("10.66.0.13");
const QString Vanisher = QStringLiteral("10.66.0.14");

constexpr int CloseWaitMs = 3000;            // a close arrives at once; room for the sanitizers
constexpr int SilentWaitMs = 3000 + 2000;    // the 3000 ms reply time-out and room
constexpr int CompleteWaitMs = 15000;        // 40 blocks at 100 ms each, and room

QByteArray pattern(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return b;
}

} // namespace

class TestE2EUpgradeFaults : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectionClosedMidUpgrade();
    void deviceGoneMidUpgrade();
    void linkDownMidUpgrade();

private:
    QString info() const { return infoLabel(*m_webUp)->text(); }
    int blocksIn(int sim) const;
    // Starts an upgrade to ip with the image and waits until it ran.
    void start(const QString &ip);
    // The upgrade ended within waitMs and the window is ready for the next
    // try; failedInfo is the info line it left.
    void checkEnded(int waitMs, QString &failedInfo);
    // That info line says the upgrade failed, and why.
    static void checkFailureText(const QString &failedInfo);
    // A new upgrade to ip runs to the end and the device took the image.
    void checkCompletes(const QString &ip, const QString &imageOut);
    static bool inDevice(int n, const QStringList &command);

    QTemporaryDir m_pages;
    QByteArray m_image;
    std::unique_ptr<UpgradeDialog> m_webUp;
};

void TestE2EUpgradeFaults::initTestCase()
{
    openServices("e2e_webup.sh");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pages.isValid());
    m_main = std::make_unique<MainWindow>(testSession(), *m_services);
    m_webUp = std::make_unique<UpgradeDialog>(testSession(), m_main->engine().upload(), m_services->getDialogs());

    // About 40 blocks: long enough to break in the middle.
    for (const auto &[name, size] : {std::pair{"index.html", 9000}, std::pair{"logo.gif", 11000}}) {
        QFile f(m_pages.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(pattern(size, size)), qint64(size));
    }
    const WebImageResult made = makeWebImage(m_pages.path());
    QCOMPARE(made.status, WebImageStatus::Ready);
    m_image = made.webImage;
    QVERIFY(m_image.size() > 20000);
    m_webUp->setWebImage(m_image);
    // The window sends only with a folder shown.
    folderEdit(*m_webUp)->setText(m_pages.path());
}

void TestE2EUpgradeFaults::cleanupTestCase()
{
    m_webUp.reset();
    closeServices();
}

int TestE2EUpgradeFaults::blocksIn(int sim) const
{
    int n = 0;
    for (const TTraceLine &l : trace(sim)) {
        if (l.transport == QLatin1String("tcp") && l.dir == QLatin1String("in") && l.port == 1902
            && l.meaning.startsWith(QLatin1String("block ")))
            ++n;
    }
    return n;
}

bool TestE2EUpgradeFaults::inDevice(int n, const QStringList &command)
{
    QProcess p;
    p.start(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"), QStringLiteral("txdev%1").arg(n)} + command);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestE2EUpgradeFaults::start(const QString &ip)
{
    // An upgrade still running would be dropped, not tested.
    QVERIFY(!m_main->engine().upload().isRunning());
    addressEdit(*m_webUp)->setText(ip);
    uploadButton(*m_webUp)->click();
    QVERIFY(m_main->engine().upload().isRunning());
}

void TestE2EUpgradeFaults::checkEnded(int waitMs, QString &failedInfo)
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().upload().isRunning(), waitMs);
    failedInfo = info();
    QVERIFY(uploadButton(*m_webUp)->isEnabled());
    QCOMPARE(progressBar(*m_webUp)->value(), 0);
}

void TestE2EUpgradeFaults::checkFailureText(const QString &failedInfo)
{
    // The failure text followed by its reason.
    const QString failed = langText("lang_Hint_UpgradeFailed").section(QStringLiteral("%1"), 0, 0);
    QVERIFY2(failedInfo.startsWith(failed) && failedInfo.size() > failed.size(),
             qPrintable(QStringLiteral("info line: \"%1\"").arg(failedInfo)));
}

void TestE2EUpgradeFaults::checkCompletes(const QString &ip, const QString &imageOut)
{
    QFile::remove(imageOut);
    start(ip);
    QTRY_COMPARE_WITH_TIMEOUT(info(), langText("lang_Hint_UpgradeComplete"), CompleteWaitMs);
    QVERIFY(uploadButton(*m_webUp)->isEnabled());
    QFile written(imageOut);
    QTRY_VERIFY_WITH_TIMEOUT(written.exists(), CloseWaitMs);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll() == m_image);
}

void TestE2EUpgradeFaults::connectionClosedMidUpgrade()
{
    QString failedInfo;
    start(Dropper);
    checkEnded(CloseWaitMs, failedInfo);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(blocksIn(2), 3);
    checkCompletes(Good, m_dir + QStringLiteral("/image1.bin"));
    if (QTest::currentTestFailed())
        return;
    checkFailureText(failedInfo);
}

void TestE2EUpgradeFaults::deviceGoneMidUpgrade()
{
    QString failedInfo;
    start(Vanisher);
    checkEnded(CloseWaitMs, failedInfo);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(blocksIn(4), 3);
    checkCompletes(Good, m_dir + QStringLiteral("/image1.bin"));
    if (QTest::currentTestFailed())
        return;
    checkFailureText(failedInfo);
}

void TestE2EUpgradeFaults::linkDownMidUpgrade()
{
    start(Slow);
    QTRY_VERIFY_WITH_TIMEOUT(blocksIn(3) >= 3, CompleteWaitMs);
    // Gone without a word: no close, no reset, nothing more arrives.
    QVERIFY(inDevice(3, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), QStringLiteral("down")}));
    const int before = blocksIn(3);
    QVERIFY(m_main->engine().upload().isRunning());
    QString failedInfo;
    checkEnded(SilentWaitMs, failedInfo);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(blocksIn(3) <= before + 1);

    QVERIFY(inDevice(3, {QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"), QStringLiteral("up")}));
    QVERIFY(inDevice(3, {QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"), QStringLiteral("dev"), QStringLiteral("eth0")}));
    checkCompletes(Slow, m_dir + QStringLiteral("/image3.bin"));
    if (QTest::currentTestFailed())
        return;
    checkFailureText(failedInfo);
}

QTEST_MAIN(TestE2EUpgradeFaults)
#include "tst_e2e_upfaults.moc"
