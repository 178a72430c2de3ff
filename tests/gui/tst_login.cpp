// Results of the login window for OK, cancel and the title-bar close; where
// its controls are, and that its texts fit in both languages.

#include "LayoutChecks.h"
#include "LoginDialogControls.h"

#include "TestSettings.h"
#include "widgets/Controls.h"
#include "windows/LoginDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

// Drives a real LoginDialog with key and mouse events, then checks what it reports, where its
// controls lie and whether its texts fit. One session is made before the first test and shared by
// all of them, so a test that changes its language has to put it back. The result rows use one
// dialog twice through a common helper: an OK first gives it known entries, then comes the way of
// closing under test, so that kept and replaced entries can be told apart.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;

    // Types into both fields, then closes the dialog the given way.
    static void answer(LoginDialog &dialog, const QString &user, const QString &password, const QString &how)
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The fields still hold earlier text, such as the "admin" a new dialog starts with, so
        // both are emptied first. The new text goes in as key events, so the six-character limit
        // is met while typing.
        userNameEdit(dialog)->clear();
        passwordEdit(dialog)->clear();
        QTest::keyClicks(userNameEdit(dialog), user);
        QTest::keyClicks(passwordEdit(dialog), password);
        if (how == QLatin1String("ok"))
            QTest::mouseClick(okButton(dialog), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(cancelButton(dialog), Qt::LeftButton);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
        testSessionSlot() = std::make_unique<ProgramSession>(FDir.path(), QStringLiteral("en_US"));
        testSession().setChinese(false);
    }

    // The session is held outside this object, so it is dropped here, before FDir's destructor
    // removes the directory it was given.
    void cleanupTestCase() { testSessionSlot().reset(); }

    void results_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("storedPassword");
        // Each row starts after an OK with "admin" / "12345".
        QTest::newRow("OK") << "ok" << "user1" << "abcde" << true << "user1" << "abcde";
        QTest::newRow("OK with empty fields") << "ok" << "" << "" << true << "" << "";
        // The credentials field of a device holds six characters.
        QTest::newRow("six characters, the field's width") << "ok" << "abcdef" << "pump42" << true << "abcdef" << "pump42";
        QTest::newRow("a seventh character is not taken") << "ok" << "abcdefg" << "1234567" << true << "abcdef" << "123456";
        QTest::newRow("cancel keeps the earlier entries") << "cancel" << "x" << "y" << false << "admin" << "12345";
        QTest::newRow("title-bar close counts as cancel") << "close" << "x" << "y" << false << "admin" << "12345";
    }

    void results()
    {
        QFETCH(QString, how);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        QFETCH(QString, storedUser);
        QFETCH(QString, storedPassword);

        LoginDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("User login"));
        QCOMPARE(userNameEdit(dialog)->text(), QStringLiteral("admin"));
        QCOMPARE(passwordEdit(dialog)->echoMode(), QLineEdit::Password);
        answer(dialog, QStringLiteral("admin"), QStringLiteral("12345"), QStringLiteral("ok"));
        QVERIFY(dialog.lastOk());

        // Same dialog, second round. In the cancel row "x" and "y" are typed over "admin" and
        // "12345": lastOk() turns false, lastAnswer() still gives the first pair, yet the user
        // name field goes on showing "x".
        answer(dialog, user, password, how);
        QCOMPARE(dialog.lastOk(), ok);
        QCOMPARE(dialog.lastAnswer().userName, storedUser);
        QCOMPARE(dialog.lastAnswer().password, storedPassword);
        // The next showing presents what was typed this time.
        QCOMPARE(userNameEdit(dialog)->text(), user.left(6));
    }

    // Each control where the window was designed to have it.
    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("img1") << "img1" << QRect(48, 24, 32, 32);
        QTest::newRow("img2") << "img2" << QRect(48, 70, 32, 32);
        QTest::newRow("edt_UsrName") << "edt_UsrName" << QRect(96, 29, 121, 22);
        QTest::newRow("edt_PSD") << "edt_PSD" << QRect(96, 75, 121, 22);
        QTest::newRow("btn_Yes") << "btn_Yes" << QRect(48, 130, 82, 28);
        QTest::newRow("btn_No") << "btn_No" << QRect(148, 130, 82, 28);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        LoginDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(278, 181));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        auto *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), rect);
    }

    void textsFit_data()
    {
        AddLanguageRows();
    }

    void textsFit()
    {
        QFETCH(bool, chinese);
        testSession().setChinese(chinese);
        // A failed check returns from the test at once, so a guard puts English back. Without it a
        // later test would meet Chinese texts.
        const auto restore = qScopeGuard([] { testSession().setChinese(false); });
        LoginDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Shows that the language switch reached the dialog; otherwise the Chinese row could pass
        // by measuring English texts.
        QCOMPARE(cancelButton(dialog)->text(), chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
        QCOMPARE(ClippedTexts(&dialog), QStringList());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
