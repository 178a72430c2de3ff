// The labeled edit's typing limit: what the user types stops at the limit,
// a text the program sets is kept whole. The scroll box brings a control
// that takes the focus into view.

#include "widgets/Controls.h"
#include "widgets/FillPanel.h"
#include "widgets/VerticalScrollBox.h"
#include "widgets/LabeledEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void programTextIsKeptWhole();
    void focusedControlComesIntoView_data();
    void focusedControlComesIntoView();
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

void TestControls::focusedControlComesIntoView_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("tab from outside") << "tab" << 0 << true;
    QTest::newRow("focus set from outside") << "focus" << 1 << true;
    // A click lands on a control the user sees: the view stays.
    QTest::newRow("click") << "click" << 3 << false;
}

void TestControls::focusedControlComesIntoView()
{
    QFETCH(QString, how);
    QFETCH(int, edit);
    QFETCH(bool, scrolls);
    // A button beside a box of ten edits 30 px high, 100 px of them in view.
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("before"), &window);
    auto *box = new VerticalScrollBox(&window);
    box->setFixedSize(200, 100);
    row->addWidget(button);
    row->addWidget(box);
    auto *column = new QVBoxLayout(box->content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QLineEdit *> edits;
    for (int i = 0; i < 10; ++i) {
        auto *e = new QLineEdit(box->content());
        e->setFixedHeight(30);
        column->addWidget(e);
        edits << e;
    }
    QWidget::setTabOrder(button, edits.first());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->fitContent();
    QScrollBar *bar = box->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Edit 3 shows its top third at the bottom of the view.
    bar->setValue(how == QLatin1String("click") ? 0 : bar->maximum());
    const int before = bar->value();

    QLineEdit *target = edits.at(edit);
    button->setFocus(Qt::OtherFocusReason);
    if (how == QLatin1String("tab"))
        QTest::keyClick(button, Qt::Key_Tab);
    else if (how == QLatin1String("focus"))
        target->setFocus(Qt::OtherFocusReason);
    else
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(window.focusWidget(), static_cast<QWidget *>(target));
    if (scrolls) {
        const QRect shown(target->mapTo(box->viewport(), QPoint(0, 0)), target->size());
        QVERIFY(box->viewport()->rect().contains(shown));
    } else {
        QCOMPARE(bar->value(), before);
    }
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
