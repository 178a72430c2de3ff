// The main window's status line, IP-type rule, basic-settings panel layout
// and the frame painting behind it.

#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "LayoutChecks.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "widgets/CanvasWidget.h"
#include "TestSettings.h"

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
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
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
        // through stateInfo.
        QCOMPARE(FMain->stateText(0), QStringLiteral("  Port In Use!"));
        QCOMPARE(FMain->stateText(1), QStringLiteral("  On-line Device NUM:0"));
        QCOMPARE(FMain->stateText(2), QString());

        FMain->stateInfo(0, QStringLiteral("abc"));
        QCOMPARE(FMain->stateText(0), QStringLiteral(" abc"));
        FMain->stateInfo(0, QString());
        QCOMPARE(FMain->stateText(0), QStringLiteral(" "));
        // A device's text is shown as it is, never as markup.
        FMain->stateInfo(0, QStringLiteral("<b>x</b>"));
        QCOMPARE(FMain->stateText(0), QStringLiteral(" <b>x</b>"));
        QCOMPARE(FMain->m_statusPanels[0]->textFormat(), Qt::PlainText);
        QCOMPARE(FMain->stateText(2), QString());

        const int widths[3] = {250, 150, 200};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(FMain->m_statusPanels[i]->width(), widths[i]);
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
        const QList<LabeledEdit *> edits{FMain->m_staticIpEdit, FMain->m_gatewayEdit, FMain->m_maskEdit};
        const QStringList texts{QStringLiteral("192.168.0.7"), QStringLiteral("192.168.0.1"), QStringLiteral("255.255.255.0")};
        for (int i = 0; i < 3; ++i)
            edits[i]->setText(texts[i]);
        // Start from the other state, then let the user pick the item.
        FMain->m_ipTypeBox->setCurrentIndex(1 - item);
        FMain->updateIpTypeFields();
        QTest::keyClick(FMain->m_ipTypeBox, item == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(FMain->m_ipTypeBox->currentIndex(), item);

        const QColor silverColor(0xC0, 0xC0, 0xC0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(edits[i]->isEnabled(), enabled);
            QCOMPARE(edits[i]->palette().color(QPalette::Text) == silverColor, silver);
            QCOMPARE(edits[i]->text(), texts[i]);
        }
        // The other fields are not touched.
        QVERIFY(FMain->m_deviceNameEdit->isEnabled());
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
        FMain->m_rootPanel->setFixedHeight(MainWindow::ClientHeight + extraHeight);
        FMain->adjustSize();
        QCoreApplication::processEvents();

        const int h = FMain->deviceSide()->height();
        QCOMPARE(h, MainWindow::ClientHeight - MainWindow::StatusHeight + extraHeight);
        QCOMPARE(FMain->deviceSide()->width(), MainWindow::DevPanelWidth);
        QCOMPARE(deviceFilterEdit(FMain.get())->geometry(), QRect(14, 12, 273, DeviceSidePanel::FilterHeight));
        QCOMPARE(FMain->deviceSide()->list()->geometry(), QRect(12, 42, 295, h - 42 - 61));
        QCOMPARE(searchButton(FMain.get())->geometry(), QRect(22, h - 48, 130, 35));
        QCOMPARE(addDeviceButton(FMain.get())->geometry(), QRect(169, h - 48, 130, 35));
        // The title and the settings' column keep their places.
        QCOMPARE(FMain->m_titlePanel->geometry(), QRect(0, 0, FMain->m_settingsBand->width(), MainWindow::TitleHeight));
        QCOMPARE(FMain->m_editInfoLabel->pos(), QPoint(30, 12));
        QCOMPARE(FMain->m_basicPanel->pos(), QPoint(30, 6));
        QCOMPARE(FMain->m_showBasicButton->geometry().topRight(), QPoint(FMain->m_basicPanel->width() - 26, 16));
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
        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QVERIFY(FMain->m_basicShown);
        QPushButton *buttons[3] = {FMain->m_setBasicButton, FMain->m_saveSettingsButton, FMain->m_webUpButton};
        for (int i = 0; i < 3; ++i)
            buttons[i]->setFixedWidth(buttonWidths[i]);
        FMain->m_basicPanel->resize(panelWidth, FMain->m_basicPanel->height());
        FMain->basicLayout();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(buttons[i]->x(), lefts[i]);
        QCOMPARE(FMain->m_basicDataPanel->x(), dataLeft);
        // The background is painted afresh at the panel's size.
        const QImage &back = FMain->m_basicPicture->canvas();
        QCOMPARE(back.size(), FMain->m_basicPanel->size());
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
        testSession().setChinese(chinese);
        const auto restore = qScopeGuard([] { testSession().setChinese(false); });
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QCoreApplication::processEvents();

        const std::pair<LabeledEdit *, QPoint> fields[] = {
            {FMain->m_upnpPortEdit, {116, 19}},     {FMain->m_httpPortEdit, {116, 49}},
            {FMain->m_deviceIdEdit, {116, 79}},    {FMain->m_deviceTypeEdit, {116, 109}},
            {FMain->m_userEdit, {116, 139}},    {FMain->m_passwordEdit, {116, 169}},
            {FMain->m_deviceNameEdit, {363, 19}},  {FMain->m_macEdit, {363, 49}},
            {FMain->m_staticIpEdit, {363, 109}}, {FMain->m_gatewayEdit, {363, 139}},
            {FMain->m_maskEdit, {363, 169}}};
        for (const auto &[edit, at] : fields) {
            QCOMPARE(edit->geometry(), QRect(at, QSize(121, 21)));
            const QRect caption = edit->editLabel()->geometry();
            QCOMPARE(caption.right(), at.x() - 4);
            QVERIFY2(caption.left() >= (at.x() == 116 ? 0 : 116 + 121), qPrintable(edit->editLabel()->text()));
        }
        QCOMPARE(FMain->m_ipTypeBox->geometry(), QRect(364, 79, 120, 22));
        QCOMPARE(FMain->m_ipTypeLabel->geometry().right(), 359);
        QVERIFY(FMain->m_ipTypeLabel->x() >= 116 + 121);
        QCOMPARE(FMain->m_ipTypeLabel->width(), FMain->m_ipTypeLabel->sizeHint().width());

        const int w = FMain->m_basicPanel->width();
        QCOMPARE(FMain->m_basicPanel->geometry(), QRect(30, 6, w, 330));
        QCOMPARE(w, FMain->m_settingsScroll->viewport()->width() - 30 - 54);
        QCOMPARE(FMain->m_basicTitleLabel->pos(), QPoint(25, 10));
        QCOMPARE(FMain->m_basicInfoLabel->pos(), QPoint(25, 31));
        QCOMPARE(FMain->m_showBasicButton->geometry(), QRect(w - 25 - 137, 16, 137, 30));
        QCOMPARE(FMain->m_basicDataPanel->geometry(), QRect((w - 550) / 2, 60, 550, 209));
        const int left = (w - 400) / 2;
        QCOMPARE(FMain->m_setBasicButton->geometry(), QRect(left, 283, 120, 35));
        QCOMPARE(FMain->m_saveSettingsButton->geometry(), QRect(left + 140, 283, 120, 35));
        QCOMPARE(FMain->m_webUpButton->geometry(), QRect(left + 280, 283, 120, 35));
        QCOMPARE(FMain->m_ioAreaPanel->geometry().topLeft(), QPoint(30, 6 + 330 + 15));
        QCOMPARE(FMain->m_ioAreaPanel->width(), w);
        // The content is as tall as the band and the panels.
        QCOMPARE(FMain->m_settingsScroll->content()->height(),
                 qMax(FMain->m_settingsScroll->viewport()->height(), FMain->m_ioAreaPanel->geometry().bottom() + 1));
    }

    // Collapsed, the band keeps its title strip as laid out: title, hint and
    // toggle at their places, at the start and after an expand and collapse.
    void collapsedBandKeepsItsTitles()
    {
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QCoreApplication::processEvents();
        const auto check = [this] {
            QCOMPARE(FMain->m_basicPanel->height(), MainWindow::BasicCollapsedHeight);
            QCOMPARE(FMain->m_basicTitleLabel->geometry().topLeft(), QPoint(25, 10));
            QCOMPARE(FMain->m_basicInfoLabel->geometry().topLeft(), QPoint(25, 31));
            QCOMPARE(FMain->m_showBasicButton->y(), 16);
            QVERIFY(FMain->m_basicDataPanel->isHidden());
        };
        check();
        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(FMain->m_basicInfoLabel->geometry().topLeft(), QPoint(25, 31));
        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        check();
    }

    void basicToggleTwice()
    {
        const int top = FMain->m_basicPanel->y();
        QVERIFY(!FMain->m_basicShown);
        QCOMPARE(FMain->m_basicPanel->height(), 60);
        const QImage down = imgListBitmap(FMain->m_chevronPixmaps, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage up = imgListBitmap(FMain->m_chevronPixmaps, 1).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(down != up);
        QCOMPARE(glyph(FMain->m_showBasicButton), down);

        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QVERIFY(FMain->m_basicShown);
        QCOMPARE(FMain->m_basicPanel->height(), 330);
        QCOMPARE(FMain->m_ioAreaPanel->y(), top + 330 + 15);
        QCOMPARE(glyph(FMain->m_showBasicButton), up);
        QCOMPARE(FMain->m_basicPicture->canvas().height(), 330);

        QTest::mouseClick(FMain->m_showBasicButton, Qt::LeftButton);
        QVERIFY(!FMain->m_basicShown);
        QCOMPARE(FMain->m_basicPanel->height(), 60);
        QCOMPARE(FMain->m_ioAreaPanel->y(), top + 60 + 15);
        QCOMPARE(glyph(FMain->m_showBasicButton), down);
        QCOMPARE(FMain->m_showBasicButton->text(), QStringLiteral("Basic config"));
    }

    void drawFrame273x145()
    {
        const QColor fill(0xE3, 0xF9, 0xE1);
        const QColor pen(0xD3, 0xE8, 0xD0);
        CanvasWidget image;
        image.resize(273, 145);
        image.newCanvas();
        drawSectionFrame(&image, 272, 144, fill, pen);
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
