// The labeled edit's typing limit: what the user types stops at the limit,
// a text the program sets is kept whole.

#include "widgets/Controls.h"

#include <QtTest>

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void programTextIsKeptWhole();
};

void TestControls::typingStopsAtTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("under") << 5 << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("exactly") << 5 << QStringLiteral("abcde") << QStringLiteral("abcde");
    QTest::newRow("over") << 5 << QStringLiteral("abcdefg") << QStringLiteral("abcde");
    QTest::newRow("one digit") << 1 << QStringLiteral("12") << QStringLiteral("1");
    QTest::newRow("no limit") << 0 << QStringLiteral("abcdefghij") << QStringLiteral("abcdefghij");
}

void TestControls::typingStopsAtTheLimit()
{
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QWidget parent;
    auto *edit = new LabeledEdit(&parent);
    edit->setTypingLimit(limit);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestControls::programTextIsKeptWhole()
{
    QWidget parent;
    auto *edit = new LabeledEdit(&parent);
    edit->setTypingLimit(5);
    edit->setText(QStringLiteral("s3cret"));
    QCOMPARE(edit->text(), QStringLiteral("s3cret"));

    // Typed characters cannot make it longer ...
    edit->setCursorPosition(3);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    QCOMPARE(edit->text(), QStringLiteral("s3cret"));
    QCOMPARE(edit->cursorPosition(), 3);

    // ... but it can be shortened, and then grows up to the limit only.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("s3cr"));
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QCOMPARE(edit->text(), QStringLiteral("s3crx"));

    // A pasted text is cut to what still fits.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    edit->insert(QStringLiteral("123456"));
    QCOMPARE(edit->text(), QStringLiteral("ab123"));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
