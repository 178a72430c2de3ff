// The main window's status line, IP-type rule, basic-settings panel layout
// and the frame painting behind it.

#include "FakeServices.h"
#include "LayoutChecks.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/untControls.h"
#include "widgets/untDraw.h"
#include "session/ProgramSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    static QImage glyph(const QPushButton *button)
    {
        return button->icon().pixmap(QSize(12, 12)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(*FServices);
    }

    void cleanup()
    {
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    void stateInfoOneBlankAndPanel2Empty()
    {
        FServices->Udp->FailOpen = true;
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        // Showing opens the endpoint; it failed, and both texts went
        // through StateInfo.
        QCOMPARE(FMain->StateText(0), QStringLiteral("  Port In Use!"));
        QCOMPARE(FMain->StateText(1), QStringLiteral("  On-line Device NUM:0"));
        QCOMPARE(FMain->StateText(2), QString());

        FMain->StateInfo(0, QStringLiteral("abc"));
        QCOMPARE(FMain->StateText(0), QStringLiteral(" abc"));
        FMain->StateInfo(0, QString());
        QCOMPARE(FMain->StateText(0), QStringLiteral(" "));
        // A device's text is shown as it is, never as markup.
        FMain->StateInfo(0, QStringLiteral("<b>x</b>"));
        QCOMPARE(FMain->StateText(0), QStringLiteral(" <b>x</b>"));
        QCOMPARE(FMain->stat_Panels[0]->textFormat(), Qt::PlainText);
        QCOMPARE(FMain->StateText(2), QString());

        const int widths[3] = {250, 150, 200};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FMain->stat_Panels[i]->width(), widths[i]);
    }

    void updateIPTypeFields_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("silver");
        QTest::newRow("DHCP") << 0 << false << true;
        QTest::newRow("static IP") << 1 << true << false;
    }

    void updateIPTypeFields()
    {
        QFETCH(int, item);
        QFETCH(bool, enabled);
        QFETCH(bool, silver);
        const QList<TLabeledEdit *> edits{FMain->lbledt_StaticIP, FMain->lbledt_Gateway, FMain->lbledt_Mask};
        const QStringList texts{QStringLiteral("192.168.0.7"), QStringLiteral("192.168.0.1"), QStringLiteral("255.255.255.0")};
        for (int i = 0; i < 3; ++i)
            edits[i]->setText(texts[i]);
        // Start from the other state, then let the user pick the item.
        FMain->cbb_IPType->setCurrentIndex(1 - item);
        FMain->UpdateIPTypeFields();
        QTest::keyClick(FMain->cbb_IPType, item == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(FMain->cbb_IPType->currentIndex(), item);

        const QColor silverColor(0xC0, 0xC0, 0xC0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(edits[i]->isEnabled(), enabled);
            QCOMPARE(edits[i]->palette().color(QPalette::Text) == silverColor, silver);
            QCOMPARE(edits[i]->text(), texts[i]);
        }
        // The other fields are not touched.
        QVERIFY(FMain->lbledt_DevName->isEnabled());
    }

    // The device column at its design height and taller: the filter and
    // the list keep their distance to the top, the list grows, and the two
    // buttons keep their distance to the bottom.
    void deviceColumnGeometry_data()
    {
        QTest::addColumn<int>("extraHeight");
        QTest::newRow("design size") << 0;
        QTest::newRow("200 px taller") << 200;
        QTest::newRow("500 px taller") << 500;
    }

    void deviceColumnGeometry()
    {
        QFETCH(int, extraHeight);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        FMain->setWindowState(Qt::WindowNoState);
        FMain->pnl_IOT->setFixedHeight(MainWindow::ClientHeight + extraHeight);
        FMain->adjustSize();
        QCoreApplication::processEvents();

        const int h = FMain->pnl_Dev->height();
        QCOMPARE(h, MainWindow::ClientHeight - MainWindow::StatusHeight + extraHeight);
        QCOMPARE(FMain->pnl_Dev->width(), MainWindow::DevPanelWidth);
        QCOMPARE(FMain->edt_DevFilter->geometry(), QRect(14, 12, 273, MainWindow::FilterHeight));
        QCOMPARE(FMain->IOTDev->geometry(), QRect(12, 42, 295, h - 42 - 61));
        QCOMPARE(FMain->btn_Search->geometry(), QRect(22, h - 48, 130, 35));
        QCOMPARE(FMain->btn_AddDev->geometry(), QRect(169, h - 48, 130, 35));
        // The title and the settings' column keep their places.
        QCOMPARE(FMain->pnl_Title->geometry(), QRect(0, 0, FMain->pnl_CtrlBasic->width(), MainWindow::TitleHeight));
        QCOMPARE(FMain->lbl_Edt_Info->pos(), QPoint(30, 12));
        QCOMPARE(FMain->pnl_Basic->pos(), QPoint(30, 6));
        QCOMPARE(FMain->btn_ShowBasic->geometry().topRight(), QPoint(FMain->pnl_Basic->width() - 26, 16));
    }

    void basicLayoutCentres_data()
    {
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QList<int>>("buttonWidths");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<int>("dataLeft");
        QTest::newRow("600, three of 120") << 600 << QList<int>{120, 120, 120} << QList<int>{100, 240, 380} << 25;
        QTest::newRow("odd sizes halve down") << 601 << QList<int>{121, 120, 120} << QList<int>{100, 241, 381} << 25;
        // Narrower than the fields (the window's least width keeps it wider):
        // the fields start at the left edge and are cut on the right.
        QTest::newRow("narrower than the data") << 500 << QList<int>{120, 120, 120} << QList<int>{50, 190, 330} << 0;
    }

    void basicLayoutCentres()
    {
        QFETCH(int, panelWidth);
        QFETCH(QList<int>, buttonWidths);
        QFETCH(QList<int>, lefts);
        QFETCH(int, dataLeft);
        // Expanded, so that the fields and the buttons take part.
        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QVERIFY(FMain->ShowBasic);
        QPushButton *buttons[3] = {FMain->btn_SetBasic, FMain->btn_UDP_Save, FMain->btn_WebUp};
        for (int i = 0; i < 3; ++i)
            buttons[i]->setFixedWidth(buttonWidths[i]);
        FMain->pnl_Basic->resize(panelWidth, FMain->pnl_Basic->height());
        FMain->BasicLayout();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(buttons[i]->x(), lefts[i]);
        QCOMPARE(FMain->pnl_Basic_Data->x(), dataLeft);
        // The background is painted afresh at the panel's size.
        const QImage &back = FMain->img_Basic->canvas();
        QCOMPARE(back.size(), FMain->pnl_Basic->size());
        QCOMPARE(QColor(back.pixel(0, 0)), MainWindow::BasicBorder);
        QCOMPARE(QColor(back.pixel(panelWidth - 1, back.height() - 1)), MainWindow::BasicBorder);
        QCOMPARE(QColor(back.pixel(1, 1)), MainWindow::BasicFill);
    }

    // The expanded band at the design size, in both languages: the fields
    // keep their places, each caption ends just left of its edit without
    // reaching the column before it, and the band's parts are centred.
    void basicBandGeometry_data()
    {
        AddLanguageRows();
    }

    void basicBandGeometry()
    {
        QFETCH(bool, chinese);
        FMain.reset();
        LangList->LangBool = chinese;
        const auto restore = qScopeGuard([] { LangList->LangBool = false; });
        FMain = std::make_unique<MainWindow>(*FServices);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QCoreApplication::processEvents();

        const std::pair<TLabeledEdit *, QPoint> fields[] = {
            {FMain->lbledt_UPNP, {116, 19}},     {FMain->lbledt_Http, {116, 49}},
            {FMain->lbledt_DevID, {116, 79}},    {FMain->lbledt_DevType, {116, 109}},
            {FMain->lbledt_User, {116, 139}},    {FMain->lbledt_PSD, {116, 169}},
            {FMain->lbledt_DevName, {363, 19}},  {FMain->lbledt_MAC, {363, 49}},
            {FMain->lbledt_StaticIP, {363, 109}}, {FMain->lbledt_Gateway, {363, 139}},
            {FMain->lbledt_Mask, {363, 169}}};
        for (const auto &[edit, at] : fields) {
            QCOMPARE(edit->geometry(), QRect(at, QSize(121, 21)));
            const QRect caption = edit->EditLabel()->geometry();
            QCOMPARE(caption.right(), at.x() - 4);
            QVERIFY2(caption.left() >= (at.x() == 116 ? 0 : 116 + 121), qPrintable(edit->EditLabel()->text()));
        }
        QCOMPARE(FMain->cbb_IPType->geometry(), QRect(364, 79, 120, 22));
        QCOMPARE(FMain->lbl_IPType->geometry().right(), 359);
        QVERIFY(FMain->lbl_IPType->x() >= 116 + 121);
        QCOMPARE(FMain->lbl_IPType->width(), FMain->lbl_IPType->sizeHint().width());

        const int w = FMain->pnl_Basic->width();
        QCOMPARE(FMain->pnl_Basic->geometry(), QRect(30, 6, w, 330));
        QCOMPARE(w, FMain->scrlbx_DevList->viewport()->width() - 30 - 54);
        QCOMPARE(FMain->lbl_Basic->pos(), QPoint(25, 10));
        QCOMPARE(FMain->lbl_BasicInfo->pos(), QPoint(25, 31));
        QCOMPARE(FMain->btn_ShowBasic->geometry(), QRect(w - 25 - 137, 16, 137, 30));
        QCOMPARE(FMain->pnl_Basic_Data->geometry(), QRect((w - 550) / 2, 60, 550, 209));
        const int left = (w - 400) / 2;
        QCOMPARE(FMain->btn_SetBasic->geometry(), QRect(left, 283, 120, 35));
        QCOMPARE(FMain->btn_UDP_Save->geometry(), QRect(left + 140, 283, 120, 35));
        QCOMPARE(FMain->btn_WebUp->geometry(), QRect(left + 280, 283, 120, 35));
        QCOMPARE(FMain->pnl_IOTCtrl->geometry().topLeft(), QPoint(30, 6 + 330 + 15));
        QCOMPARE(FMain->pnl_IOTCtrl->width(), w);
        // The content is as tall as the band and the panels.
        QCOMPARE(FMain->scrlbx_DevList->Content()->height(),
                 qMax(FMain->scrlbx_DevList->viewport()->height(), FMain->pnl_IOTCtrl->geometry().bottom() + 1));
    }

    // Collapsed, the band keeps its title strip as laid out: title, hint and
    // toggle at their places, at the start and after an expand and collapse.
    void collapsedBandKeepsItsTitles()
    {
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QCoreApplication::processEvents();
        const auto check = [this] {
            QCOMPARE(FMain->pnl_Basic->height(), MainWindow::BasicCollapsedHeight);
            QCOMPARE(FMain->lbl_Basic->geometry().topLeft(), QPoint(25, 10));
            QCOMPARE(FMain->lbl_BasicInfo->geometry().topLeft(), QPoint(25, 31));
            QCOMPARE(FMain->btn_ShowBasic->y(), 16);
            QVERIFY(FMain->pnl_Basic_Data->isHidden());
        };
        check();
        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(FMain->lbl_BasicInfo->geometry().topLeft(), QPoint(25, 31));
        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QCoreApplication::processEvents();
        check();
    }

    void basicToggleTwice()
    {
        const int top = FMain->pnl_Basic->y();
        QVERIFY(!FMain->ShowBasic);
        QCOMPARE(FMain->pnl_Basic->height(), 60);
        const QImage down = ImgListBitmap(FMain->il_12, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage up = ImgListBitmap(FMain->il_12, 1).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(down != up);
        QCOMPARE(glyph(FMain->btn_ShowBasic), down);

        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QVERIFY(FMain->ShowBasic);
        QCOMPARE(FMain->pnl_Basic->height(), 330);
        QCOMPARE(FMain->pnl_IOTCtrl->y(), top + 330 + 15);
        QCOMPARE(glyph(FMain->btn_ShowBasic), up);
        QCOMPARE(FMain->img_Basic->canvas().height(), 330);

        QTest::mouseClick(FMain->btn_ShowBasic, Qt::LeftButton);
        QVERIFY(!FMain->ShowBasic);
        QCOMPARE(FMain->pnl_Basic->height(), 60);
        QCOMPARE(FMain->pnl_IOTCtrl->y(), top + 60 + 15);
        QCOMPARE(glyph(FMain->btn_ShowBasic), down);
        QCOMPARE(FMain->btn_ShowBasic->text(), QStringLiteral("Basic config"));
    }

    void drawFrame273x145()
    {
        const QColor fill(0xE3, 0xF9, 0xE1);
        const QColor pen(0xD3, 0xE8, 0xD0);
        TKivoImage image;
        image.resize(273, 145);
        image.newCanvas();
        DrawFrame(&image, 272, 144, fill, pen);
        const QImage &canvas = image.canvas();
        QCOMPARE(canvas.size(), QSize(273, 145));
        int ring = 0, inner = 0;
        for (int y = 0; y < 145; ++y) {
            for (int x = 0; x < 273; ++x) {
                const bool edge = x == 0 || y == 0 || x == 272 || y == 144;
                const QColor expected = edge ? pen : fill;
                if (QColor(canvas.pixel(x, y)) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
                ++(edge ? ring : inner);
            }
        }
        QCOMPARE(ring, 2 * 273 + 2 * 143);
        QCOMPARE(inner, 271 * 143);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
