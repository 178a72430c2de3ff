// The web page upgrade end to end, inside the test LAN's txhost: the real
// main window and upgrade window with the platform's own sockets and dialogs
// (offscreen), against tarvex-sim controllers started by e2e_webup.sh:
//   10.66.0.11  answers (6 outputs, 3 inputs), writes each accepted image to image1.bin
//   10.66.0.12  --mute-tcp: takes connections and data, never answers
//   10.66.0.99  nothing there
// Every wait is bounded.

#include "E2EWindow.h"
#include "SimUpgrade.h"
#include "UpgradeDialogControls.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "TestSettings.h"
#include "webup/UpgradeDialog.h"
#include "protocol/uploadframes.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <map>

namespace {

const QString Dev1IP = QStringLiteral("10.66.0.11");
const QString MutedIP = QStringLiteral("10.66.0.12");
const QString NobodyIP = QStringLiteral("10.66.0.99");
constexpr int TimeOutWaitMs = 10000;  // the 3000 ms reply time-out and some room
constexpr int FailedConnectWaitMs = 20000; // ARP gives up after about 3 s

// Gives the same bytes for the same size and seed, so the files can be compared later with what
// was stored. Since 131 is odd, i * 131 alone would repeat after 256 bytes. The i >> 8 term shifts
// each further run: with seed 1, byte 0 is 17 and byte 256 is 18, so swapped or repeated pieces of
// the image show up.
QByteArray pattern(int size, int seed)
{
    // The buffer may start uninitialized because the loop writes each of its bytes.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return b;
}

} // namespace

// The slots run in the order declared and share one main window and one upgrade dialog. The first
// slot builds the image, the second checks that it is still there before sending it to the muted
// controller, and the third reads the trace that controller 1 has been writing since the first.
// Reordering them or running the second alone breaks these assumptions.
class TestE2EWebUp : public E2EWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void upgradeFolderWithSubfolders();
    void mutedDeviceEndsInTimeOut();
    void failedConnectionLeavesOrdinaryTileClick();

private:
    QString info() const { return infoLabel(*m_webUp)->text(); }
    // Picks Folder in the real folder dialog the path button opens; message
    // boxes that come up meanwhile are recorded and closed.
    void buildFrom(const QString &Folder);
    // Reads the simulator's trace file anew at each call, so a polling check sees frames logged in
    // the meantime.
    QJsonArray trace(const QString &name) const;
    static bool hasFrame(const QJsonArray &lines, int port, const QString &dir, const QString &hex);

    QTemporaryDir m_pages;
    // The map keeps its names sorted, which the final comparison of names relies on.
    std::map<QString, QByteArray> m_files; // stored name -> content
    std::unique_ptr<UpgradeDialog> m_webUp;
    // buildFrom() appends here and nothing clears it, so the texts add up over several calls.
    QStringList m_boxes;
};

void TestE2EWebUp::initTestCase()
{
    openServices("e2e_webup.sh");
    // A failed check inside openServices() returns from that function only. Without this test the
    // set-up would go on with services that never came up.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_pages.isValid());
    m_main = std::make_unique<MainWindow>(testSession(), *m_services);
    // Built on the upload of the main window's own engine, so the window has to exist first and
    // the dialog must not outlive it.
    m_webUp = std::make_unique<UpgradeDialog>(testSession(), m_main->engine().upload(), m_services->getDialogs());

    // Pages in subfolders, a binary file, an empty one and a dot file.
    m_files = {
        {QStringLiteral("/index.html"), QByteArray("<html><head><link rel=\"stylesheet\" href=\"css/site.css\">"
                                                    "</head><body>Tarvex</body></html>\n").repeated(12)},
        {QStringLiteral("/css/site.css"), QByteArray("body { margin: 0; }\n").repeated(15)},
        {QStringLiteral("/img/logo.gif"), pattern(2100, 1)},
        {QStringLiteral("/js/lib/app.js"), pattern(1500, 2)},
        {QStringLiteral("/empty.txt"), QByteArray()},
        {QStringLiteral("/img/.keep"), QByteArray("keep")},
    };
    for (const auto &[name, content] : m_files) {
        // The stored names begin with a slash, so plain joining gives a full path, such as the
        // temporary folder followed by /js/lib/app.js. The parent folders must be made before the
        // file can be opened.
        const QString path = m_pages.path() + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
}

void TestE2EWebUp::cleanupTestCase()
{
    // The dialog goes first because it works on the upload that belongs to the main window.
    m_webUp.reset();
    closeServices();
}

// The click at the end blocks while the modal dialogs are open, so the answers have to come from a
// timer that fires in their event loop. Each 50 ms tick looks at the modal widget on top and
// handles that one, which also covers a message box opened over or after the folder dialog.
void TestE2EWebUp::buildFrom(const QString &Folder)
{
    // The dialog opens at the folder the path edit shows; accepting it with
    // nothing typed picks that folder.
    folderEdit(*m_webUp)->setText(Folder);
    int ticks = 0;
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->setDirectory(Folder);
            // Only ticks that find the folder dialog count. The first 100 try to accept it, about
            // 5 s, and the next one rejects it so that the test cannot hang. The cast is needed
            // because QFileDialog makes accept() protected; the call is virtual and still reaches
            // it.
            if (++ticks > 100)
                dialog->reject();
            else
                static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_boxes << box->text();
            box->accept();
        }
    });
    closer.start();
    folderButton(*m_webUp)->click();
    closer.stop();
}

QJsonArray TestE2EWebUp::trace(const QString &name) const
{
    return ReadTraceJson(m_dir + QLatin1Char('/') + name);
}

// Compares the whole hex text, so a frame with further bytes after the wanted ones does not count.
// A line without one of the keys yields an empty string or 0 and does not match either.
bool TestE2EWebUp::hasFrame(const QJsonArray &lines, int port, const QString &dir, const QString &hex)
{
    for (const QJsonValue &v : lines) {
        const QJsonObject o = v.toObject();
        if (o.value("transport").toString() == QLatin1String("tcp") && o.value("port").toInt() == port
            && o.value("dir").toString() == dir && o.value("hex").toString() == hex)
            return true;
    }
    return false;
}

void TestE2EWebUp::upgradeFolderWithSubfolders()
{
    buildFrom(m_pages.path());
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join('\n')));
    // Compared as directories, so two spellings of the same path are equal.
    QCOMPARE(QDir(folderEdit(*m_webUp)->text()), QDir(m_pages.path()));
    const QByteArray image = m_webUp->webImage();
    // More than four blocks, so the upload has to go through several of them and not finish with
    // the first.
    QVERIFY(image.size() > 4 * WebUpBlockSize);
    QCOMPARE(info(), QStringLiteral("Finished processing, can begin to upgrade... The file size: %1").arg(image.size()));

    const QString out = m_dir + QStringLiteral("/image1.bin");
    // An image left by an earlier run would otherwise pass for the one written now.
    QFile::remove(out);
    bool disabledOnConnect = false;
    // The button has to be sampled inside the signal. The polling wait below runs until the
    // upgrade is over, when the button is enabled again.
    const auto onConnect = connect(&m_main->engine().upload(), &WebUpload::reported, this, [&](WebUpload::Event e) {
        if (e == WebUpload::Event::Connected)
            disabledOnConnect = !uploadButton(*m_webUp)->isEnabled();
    });
    addressEdit(*m_webUp)->setText(Dev1IP);
    uploadButton(*m_webUp)->click();
    QTRY_COMPARE_WITH_TIMEOUT(info(), QStringLiteral("Upgrade is complete."), 10000);
    disconnect(onConnect);
    QVERIFY(disabledOnConnect);
    QVERIFY(!m_main->engine().upload().isRunning());
    QVERIFY(uploadButton(*m_webUp)->isEnabled());
    QCOMPARE(progressBar(*m_webUp)->value(), 0);
    // The upgrade's connection stays open after the last acknowledgement.
    QVERIFY(m_main->engine().upload().isConnected());

    QFile written(out);
    QVERIFY2(written.open(QIODevice::ReadOnly), "the simulator wrote no image");
    const QByteArray got = written.readAll();
    // The sizes are compared first because a mismatch then prints two numbers; the bytes follow as
    // a plain condition, without a dump.
    QCOMPARE(got.size(), image.size());
    QVERIFY(got == image);

    // Read back with the device's own reading of the layout.
    const sim::TImageCheck check = sim::CheckWebImage(got);
    QVERIFY2(check.ok(), qPrintable(check.error));
    QStringList names;
    for (const sim::TImageFile &f : check.files) {
        names << f.name;
        // Must come before at(), which throws for a name the map does not hold.
        QVERIFY2(m_files.count(f.name) == 1, qPrintable(f.name));
        QCOMPARE(qsizetype(f.size), m_files.at(f.name).size());
    }
    // The order of files inside the image is not checked. Comparing whole lists still catches a
    // missing file, and also one stored twice, which the check by name lets through.
    names.sort();
    QStringList expected;
    for (const auto &entry : m_files)
        expected << entry.first;
    QCOMPARE(names, expected);
}

void TestE2EWebUp::mutedDeviceEndsInTimeOut()
{
    QVERIFY(m_webUp->webImageSize() > 0);
    bool disabledOnConnect = false;
    const auto onConnect = connect(&m_main->engine().upload(), &WebUpload::reported, this, [&](WebUpload::Event e) {
        if (e == WebUpload::Event::Connected)
            disabledOnConnect = !uploadButton(*m_webUp)->isEnabled();
    });
    addressEdit(*m_webUp)->setText(MutedIP);
    uploadButton(*m_webUp)->click();
    // The muted controller takes the connection but confirms nothing, hence 0 bytes. The total is
    // the size the upload itself reports.
    QTRY_COMPARE_WITH_TIMEOUT(info(),
                              QStringLiteral("Upgrade failed: the device did not answer in time (0 of %1 bytes confirmed).")
                                  .arg(m_main->engine().upload().imageSize()),
                              TimeOutWaitMs);
    disconnect(onConnect);
    // Shows that the connection was made, so the failure comes from the missing answer and not
    // from the connect.
    QVERIFY(disabledOnConnect);
    QVERIFY(uploadButton(*m_webUp)->isEnabled());
    QVERIFY(!m_main->engine().upload().isRunning());
    QCOMPARE(progressBar(*m_webUp)->value(), 0);
    // Unlike after a completed upgrade, the time-out closes the connection.
    QVERIFY(!m_main->engine().upload().isConnected());
    // The request reached the muted controller.
    QTRY_VERIFY_WITH_TIMEOUT(hasFrame(trace(QStringLiteral("sim2.jsonl")), sim::UpgradePort, "in",
                                      "FF FF FF FF FF FF"),
                             2000);
}

void TestE2EWebUp::failedConnectionLeavesOrdinaryTileClick()
{
    addressEdit(*m_webUp)->setText(NobodyIP);
    uploadButton(*m_webUp)->click();
    // Without this check, the wait below would also pass for an upload that never started.
    QVERIFY(m_main->engine().upload().isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->engine().upload().isRunning(), FailedConnectWaitMs);
    QCOMPARE(info(), QStringLiteral("Upgrade failed: the device could not be reached."));
    QVERIFY(uploadButton(*m_webUp)->isEnabled());
    QCOMPARE(progressBar(*m_webUp)->value(), 0);

    // A remote tile for controller 1: no login, no UDP frame.
    DeviceRecord remote = m_main->engine().devices().newRecord();
    remote.remote = true;
    remote.address = Dev1IP;
    const int index = m_main->engine().devices().add(remote);
    DeviceTile *tile = m_main->deviceSide()->list()->tileAt(index);
    QVERIFY(tile);

    QList<int> states;
    // Records the state the tile shows at each change and not the signal's arguments, so the tile
    // must already be up to date when the signal arrives here.
    const auto record = [&] { states << int(tile->linkState()); };
    const auto c1 = connect(&m_main->engine().ioSession(), &IoSession::linkStateChanged, this, record);
    const QString before = info();
    // Makes the wait below mean something: the 6 outputs cannot be there before the click.
    QVERIFY(m_main->ioArea()->outCount() != 6);
    m_main->selectDevice(index);
    QTRY_COMPARE_WITH_TIMEOUT(m_main->ioArea()->outCount(), 6, 5000);
    QCOMPARE(m_main->ioArea()->inCount(), 3);
    disconnect(c1);
    // Exactly two changes, 1 and then 2; a repeated state or a detour through another one fails.
    QCOMPARE(states, (QList<int>{1, 2}));
    QCOMPARE(int(tile->linkState()), 2);
    QVERIFY(!m_main->engine().upload().isRunning());
    // The text of the failed upgrade must still stand, so the tile click did not touch the upgrade
    // dialog.
    QCOMPARE(info(), before);

    const QJsonArray sim1 = trace(QStringLiteral("sim1.jsonl"));
    QVERIFY(hasFrame(sim1, 8899, "in", "7E"));
    // The upgrade request must not show up on the port of the ordinary session, even though this
    // controller went through a full upgrade in the first slot.
    QVERIFY(!hasFrame(sim1, 8899, "in", "FF FF FF FF FF FF"));
}

QTEST_MAIN(TestE2EWebUp)
#include "tst_e2e_webup.moc"
