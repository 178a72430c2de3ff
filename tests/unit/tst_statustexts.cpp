// The table from what protocol and web image code report to the text keys
// the window and tarvexctl show: each value's key, a built-in row for each.

#include <QtTest>

#include "lang/DefaultTexts.h"
#include "lang/LanguageList.h"
#include "lang/StatusTexts.h"

// The data function passes enum values through statusTextKey and sets the answer beside the
// literal key expected. The test compares the two and, for a key that is not empty, also looks it
// up in the built-in texts. An empty key is a valid result: the value has no text key.
class TestStatusTexts : public QObject
{
    Q_OBJECT

private slots:
    // statusTextKey is called here, while the table is built, so the test body sees only two
    // strings per row. A new enum value is covered only once it gets a row.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ack") << statusTextKey(UdpReply::Ack) << "lang_Hint_ACK";
        QTest::newRow("password error") << statusTextKey(UdpReply::PswdErr) << "lang_Hint_PswdErr";
        QTest::newRow("checksum error") << statusTextKey(UdpReply::CheckErr) << "lang_Hint_CheckErr";
        QTest::newRow("other error") << statusTextKey(UdpReply::OtherErr) << "lang_Hint_OtherErr";
        QTest::newRow("ignored reply") << statusTextKey(UdpReply::Ignored) << "";
        QTest::newRow("announcement") << statusTextKey(UdpReply::Announce) << "";
        QTest::newRow("parameter record") << statusTextKey(UdpReply::ParamRecord) << "";
        QTest::newRow("fields pass") << statusTextKey(BasicFieldsRefusal::None) << "";
        QTest::newRow("equal ports") << statusTextKey(BasicFieldsRefusal::EqualPorts) << "lang_Hint_BasicEqualPort";
        QTest::newRow("upnp port over") << statusTextKey(BasicFieldsRefusal::UpnpPortOver) << "lang_Hint_BasicUPNPOver";
        QTest::newRow("http port over") << statusTextKey(BasicFieldsRefusal::HttpPortOver) << "lang_Hint_BasicHttpOver";
        QTest::newRow("id over") << statusTextKey(BasicFieldsRefusal::DevIdOver) << "lang_Hint_BasicDevIDOver";
        QTest::newRow("io request sent") << statusTextKey(IoRefusal::None) << "";
        QTest::newRow("in and out over") << statusTextKey(IoRefusal::InOutOver24) << "lang_Hint_IOTInOutOver24";
        QTest::newRow("pwm over") << statusTextKey(IoRefusal::PwmOver2) << "lang_Hint_IOTPWMOver2";
        QTest::newRow("frequency over") << statusTextKey(IoRefusal::FrequencyOver) << "lang_Hint_IOTPWMFrequencyOver";
        QTest::newRow("image ready") << statusTextKey(WebImageStatus::Ready) << "lang_Hint_CanUpgrade";
        QTest::newRow("image over size") << statusTextKey(WebImageStatus::OverSize) << "lang_Hint_OverSize";
        // These four failures have no key, unlike OverSize. For them tst_webimage.cpp checks that
        // webImageFailureText names the path.
        QTest::newRow("no folder") << statusTextKey(WebImageStatus::NoFolder) << "";
        QTest::newRow("empty folder") << statusTextKey(WebImageStatus::EmptyFolder) << "";
        QTest::newRow("bad name") << statusTextKey(WebImageStatus::BadName) << "";
        QTest::newRow("unreadable") << statusTextKey(WebImageStatus::Unreadable) << "";
        QTest::newRow("walking") << statusTextKey(WebImagePhase::Walking) << "lang_Hint_SearchingFile";
        QTest::newRow("building") << statusTextKey(WebImagePhase::Building) << "lang_Hint_Initializing";
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(key, expected);
        // Rows without a key end here, since the lookups below make sense only for a real key.
        if (key.isEmpty())
            return;
        // A key without a built-in row would show as the key itself.
        LanguageList list;
        // The list is new for each row and filled by addDefaultTexts alone, with no language file
        // loaded, so nothing else can stand in for a missing row.
        addDefaultTexts(list);
        QVERIFY2(list.defaultName().contains(key), qPrintable(key));
        // A row can exist with one language left blank, so each text is checked on its own.
        QVERIFY(!list.chineseText(key).isEmpty());
        QVERIFY(!list.englishText(key).isEmpty());
    }
};

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestStatusTexts)
#include "tst_statustexts.moc"
