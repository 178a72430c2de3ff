// The main window's status line, IP-type rule, the settings band's layout,
// its fields made on first use, and the frame painting behind it.

#include "DeviceSideControls.h"
#include "FakeServices.h"
#include "LayoutChecks.h"
#include "SettingsBandControls.h"

#include "session/ProgramTexts.h"
#include "mainwindow/MainWindow.h"
#include "widgets/Controls.h"
#include "widgets/VerticalScrollBox.h"
#include "widgets/LabeledEdit.h"
#include "widgets/CanvasWidget.h"
#include "TestSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

// Runs a MainWindow on fake services and checks its status texts, the places of its parts, and the
// pixels it paints. Settings, services and window are built afresh before each test or data row
// and taken down in reverse order, so no test sees another's state. The tests find the parts by
// object name, act on them with clicks, keys or direct calls, and compare the outcome with fixed
// design numbers. Much of it turns on the settings band, which starts folded and has no input
// fields until something needs them.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    std::unique_ptr<FakeServices> FServices;
    std::unique_ptr<MainWindow> FMain;

    // Renders the button's icon at 12 x 12 and brings it to ARGB32. QImage's comparison also looks
    // at the format, so the pictures it is held against are converted the same way.
    static QImage glyph(const QPushButton *button)
    {
        return button->icon().pixmap(QSize(12, 12)).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // A part of the window by its object name.
    template <class T = QWidget>
    T *part(const char *name) const
    {
        // The search takes both name and type into account and gives null when nothing matches.
        // fieldsMadeOnFirstExpand relies on that null to show that a field does not exist yet.
        return FMain->findChild<T *>(QLatin1String(name));
    }
    SettingsBand *band() const { return settingsBandOf(*FMain); }
    QPushButton *toggle() const { return part<QPushButton>("btn_ShowBasic"); }
    LabeledEdit *field(const char *name) const { return bandControl(*FMain, name); }
    QLabel *statusPanel(int index) const
    {
        return FMain->findChild<QLabel *>(QStringLiteral("stat_IOT_Panel%1").arg(index));
    }

private slots:
    void initTestCase()
    {
        installFontSubstitutes();
        QVERIFY(FDir.isValid());
    }

    // Qt Test calls this before each data row as well as before each plain test. The settings come
    // first because testSession() is handed to the window's constructor.
    void init()
    {
        OpenTestSettings(FDir.path());
        FServices = std::make_unique<FakeServices>();
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
    }

    void cleanup()
    {
        // The window goes first, while the services and the session it was built with still exist.
        FMain.reset();
        FServices.reset();
        CloseTestSettings();
    }

    void stateInfoOneBlankAndPanel2Empty()
    {
        // Has to be set before show(), since showing is what opens the endpoint.
        FServices->Udp->FailOpen = true;
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        // Showing opens the endpoint; it failed, and both texts went
        // through stateInfo.
        QCOMPARE(FMain->stateText(0), QStringLiteral("  Port In Use!"));
        QCOMPARE(FMain->stateText(1), QStringLiteral("  On-line Device NUM:0"));
        // Panel 2 is truly empty, without even the leading blank. An empty text sent through
        // stateInfo would have left " ", as the check on panel 0 below shows.
        QCOMPARE(FMain->stateText(2), QString());

        FMain->stateInfo(0, QStringLiteral("abc"));
        QCOMPARE(FMain->stateText(0), QStringLiteral(" abc"));
        FMain->stateInfo(0, QString());
        QCOMPARE(FMain->stateText(0), QStringLiteral(" "));
        // A device's text is shown as it is, never as markup.
        FMain->stateInfo(0, QStringLiteral("<b>x</b>"));
        QCOMPARE(FMain->stateText(0), QStringLiteral(" <b>x</b>"));
        // A QLabel left at its default format guesses whether a text is markup, and would then
        // show "<b>x</b>" as a bold x.
        QCOMPARE(statusPanel(0)->textFormat(), Qt::PlainText);
        QCOMPARE(FMain->stateText(2), QString());

        const int widths[3] = {250, 150, 200};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(statusPanel(i)->width(), widths[i]);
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
        const QList<LabeledEdit *> edits{field("lbledt_StaticIP"), field("lbledt_Gateway"), field("lbledt_Mask")};
        const QStringList texts{QStringLiteral("192.168.0.7"), QStringLiteral("192.168.0.1"), QStringLiteral("255.255.255.0")};
        for (int i = 0; i < 3; ++i)
            edits[i]->setText(texts[i]);
        // Start from the other state, then let the user pick the item.
        auto *ipType = part<QComboBox>("cbb_IPType");
        // For DHCP (item 0) the box starts at 1 and Key_Up moves it to 0; for static IP it starts
        // at 0 and Key_Down moves it to 1. The direct updateIpTypeFields() call settles the
        // opposite state first, so the checks can only pass if the key press itself made the band
        // update the fields.
        ipType->setCurrentIndex(1 - item);
        band()->updateIpTypeFields();
        QTest::keyClick(ipType, item == 0 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(ipType->currentIndex(), item);

        const QColor silverColor(0xC0, 0xC0, 0xC0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(edits[i]->isEnabled(), enabled);
            // Compares two truth values, so the DHCP row demands silver and the static row demands
            // any other colour.
            QCOMPARE(edits[i]->palette().color(QPalette::Text) == silverColor, silver);
            // Switching the type only locks or unlocks the fields; the addresses typed earlier
            // must survive it.
            QCOMPARE(edits[i]->text(), texts[i]);
        }
        // The other fields are not touched.
        QVERIFY(field("lbledt_DevName")->isEnabled());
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
        // A maximised window would not shrink or grow to its contents, so the state is made normal
        // before the panel's height is fixed and adjustSize() fits the window around it.
        FMain->setWindowState(Qt::WindowNoState);
        part("pnl_IOT")->setFixedHeight(MainWindow::ClientHeight + extraHeight);
        FMain->adjustSize();
        QCoreApplication::processEvents();

        QWidget *devicePanel = part("pnl_Dev");
        const int h = devicePanel->height();
        QCOMPARE(h, MainWindow::ClientHeight - MainWindow::StatusHeight + extraHeight);
        QCOMPARE(devicePanel->width(), MainWindow::DevPanelWidth);
        QCOMPARE(deviceFilterEdit(FMain.get())->geometry(), QRect(14, 12, 273, DeviceSidePanel::FilterHeight));
        // The list starts at 42 and stops 61 above the panel's bottom. The buttons start 48 above
        // the bottom and are 35 tall, which leaves 13 between list and buttons and 13 below them,
        // at whatever height h has.
        QCOMPARE(FMain->deviceSide()->list()->geometry(), QRect(12, 42, 295, h - 42 - 61));
        QCOMPARE(searchButton(FMain.get())->geometry(), QRect(22, h - 48, 130, 35));
        QCOMPARE(addDeviceButton(FMain.get())->geometry(), QRect(169, h - 48, 130, 35));
        // The title and the settings' column keep their places.
        QCOMPARE(part("pnl_Title")->geometry(), QRect(0, 0, part("pnl_CtrlBasic")->width(), MainWindow::TitleHeight));
        QCOMPARE(part("lbl_Edt_Info")->pos(), QPoint(30, 12));
        QCOMPARE(band()->pos(), QPoint(30, 6));
        // QRect's right edge is x + width - 1, so a button that ends 25 pixels before the band's
        // edge has its top right corner at width - 26.
        QCOMPARE(toggle()->geometry().topRight(), QPoint(band()->width() - 26, 16));
    }

    void basicLayoutCentres_data()
    {
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QList<int>>("buttonWidths");
        QTest::addColumn<QList<int>>("lefts");
        QTest::addColumn<int>("dataLeft");
        // The row of buttons is 3 * 120 plus two gaps of 20, so 400. (600 - 400) / 2 gives the
        // first left of 100, and each next one is 120 + 20 further. The data panel is 550 wide:
        // (600 - 550) / 2 = 25.
        QTest::newRow("600, three of 120") << 600 << QList<int>{120, 120, 120} << QList<int>{100, 240, 380} << 25;
        // Buttons: 121 + 120 + 120 + 40 = 401, and (601 - 401) / 2 = 100; the second starts at 100
        // + 121 + 20 = 241. The data panel has 51 pixels to spare, and half of that is cut to 25.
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
        QTest::mouseClick(toggle(), Qt::LeftButton);
        QVERIFY(band()->isExpanded());
        QPushButton *buttons[3] = {part<QPushButton>("btn_SetBasic"), part<QPushButton>("btn_UDP_Save"),
                                   part<QPushButton>("btn_WebUp")};
        for (int i = 0; i < 3; ++i)
            buttons[i]->setFixedWidth(buttonWidths[i]);
        band()->resize(panelWidth, band()->height());
        // The window is not shown in this test, and Qt holds back resize events for widgets that
        // are not visible, so the layout is asked for directly after the new size is set.
        band()->layOut();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(buttons[i]->x(), lefts[i]);
        // At a width of 500 the centring formula would give (500 - 550) / 2 = -25; the expected 0
        // means the panel is held at the left edge.
        QCOMPARE(part("pnl_Basic_Data")->x(), dataLeft);
        // The background is painted afresh at the panel's size.
        const QImage &back = part<CanvasWidget>("img_Basic")->canvas();
        QCOMPARE(back.size(), band()->size());
        // Two opposite corners carry the border colour and pixel (1, 1) already has the fill, so
        // the border is one pixel wide at that corner. The last pixel of a row is at panelWidth -
        // 1.
        QCOMPARE(QColor(back.pixel(0, 0)), SettingsBand::Border);
        QCOMPARE(QColor(back.pixel(panelWidth - 1, back.height() - 1)), SettingsBand::Border);
        QCOMPARE(QColor(back.pixel(1, 1)), SettingsBand::Fill);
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
        // init() has already built an English window. It is dropped and a new one made after the
        // language is set, so that the captions are made and measured in the row's language.
        FMain.reset();
        testSession().setChinese(chinese);
        const auto restore = qScopeGuard([] { testSession().setChinese(false); });
        FMain = std::make_unique<MainWindow>(testSession(), *FServices);
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QTest::mouseClick(toggle(), Qt::LeftButton);
        QCoreApplication::processEvents();

        // Two columns, with edits at x = 116 and x = 363 and rows 30 apart from y = 19. The right
        // column has no edit at y = 79, because the IP type box sits there and is checked on its
        // own below.
        const std::pair<LabeledEdit *, QPoint> fields[] = {
            {field("lbledt_UPNP"), {116, 19}},     {field("lbledt_Http"), {116, 49}},
            {field("lbledt_DevID"), {116, 79}},    {field("lbledt_DevType"), {116, 109}},
            {field("lbledt_User"), {116, 139}},    {field("lbledt_PSD"), {116, 169}},
            {field("lbledt_DevName"), {363, 19}},  {field("lbledt_MAC"), {363, 49}},
            {field("lbledt_StaticIP"), {363, 109}}, {field("lbledt_Gateway"), {363, 139}},
            {field("lbledt_Mask"), {363, 169}}};
        for (const auto &[edit, at] : fields) {
            QCOMPARE(edit->geometry(), QRect(at, QSize(121, 21)));
            const QRect caption = edit->editLabel()->geometry();
            // right() is the last pixel inside the caption. For an edit at 116 it is 112, which
            // leaves three free pixels between them.
            QCOMPARE(caption.right(), at.x() - 4);
            // The left column's captions may start at 0. Those of the right column must not start
            // before 116 + 121 = 237, the first pixel past the left column's edits. A longer
            // translation would break this first.
            QVERIFY2(caption.left() >= (at.x() == 116 ? 0 : 116 + 121), qPrintable(edit->editLabel()->text()));
        }
        auto *ipType = part<QComboBox>("cbb_IPType");
        auto *ipTypeCaption = part<QLabel>("lbl_IPType");
        QCOMPARE(ipType->geometry(), QRect(364, 79, 120, 22));
        QCOMPARE(ipTypeCaption->geometry().right(), 359);
        QVERIFY(ipTypeCaption->x() >= 116 + 121);
        // The caption is exactly as wide as its text needs, so it is neither cut nor padded, and
        // its right end at 359 is the end of the text's own box.
        QCOMPARE(ipTypeCaption->width(), ipTypeCaption->sizeHint().width());

        auto *scroll = part<VerticalScrollBox>("scrlbx_DevList");
        const int w = band()->width();
        QCOMPARE(band()->geometry(), QRect(30, 6, w, 330));
        // The band fills the scroll box's visible width less 30 on the left and 54 on the right.
        // The checks below take w from the band, so they hold at whatever width the window gets.
        QCOMPARE(w, scroll->viewport()->width() - 30 - 54);
        QCOMPARE(part("lbl_Basic")->pos(), QPoint(25, 10));
        QCOMPARE(part("lbl_BasicInfo")->pos(), QPoint(25, 31));
        QCOMPARE(toggle()->geometry(), QRect(w - 25 - 137, 16, 137, 30));
        QCOMPARE(part("pnl_Basic_Data")->geometry(), QRect((w - 550) / 2, 60, 550, 209));
        // 400 is the whole button row, three of 120 and two gaps of 20, which is why the buttons
        // follow each other in steps of 140.
        const int left = (w - 400) / 2;
        QCOMPARE(part("btn_SetBasic")->geometry(), QRect(left, 283, 120, 35));
        QCOMPARE(part("btn_UDP_Save")->geometry(), QRect(left + 140, 283, 120, 35));
        QCOMPARE(part("btn_WebUp")->geometry(), QRect(left + 280, 283, 120, 35));
        // The panel below starts where the expanded band ends, 6 + 330, plus a gap of 15.
        QCOMPARE(part("pnl_IOTCtrl")->geometry().topLeft(), QPoint(30, 6 + 330 + 15));
        QCOMPARE(part("pnl_IOTCtrl")->width(), w);
        // The content is as tall as the band and the panels.
        QCOMPARE(scroll->content()->height(),
                 qMax(scroll->viewport()->height(), part("pnl_IOTCtrl")->geometry().bottom() + 1));
    }

    // Collapsed, the band keeps its title strip as laid out: title, hint and
    // toggle at their places, at the start and after an expand and collapse.
    void collapsedBandKeepsItsTitles()
    {
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QCoreApplication::processEvents();
        // Run once before the band is ever unfolded and once after it has been folded again. The
        // first time the data panel does not exist, the second time it exists but must be hidden,
        // so the last check accepts either.
        const auto check = [this] {
            QCOMPARE(band()->height(), SettingsBand::CollapsedHeight);
            QCOMPARE(part("lbl_Basic")->geometry().topLeft(), QPoint(25, 10));
            QCOMPARE(part("lbl_BasicInfo")->geometry().topLeft(), QPoint(25, 31));
            QCOMPARE(toggle()->y(), 16);
            // Not made at the start, hidden once made.
            QWidget *data = part("pnl_Basic_Data");
            QVERIFY(!data || data->isHidden());
        };
        check();
        QTest::mouseClick(toggle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(part("lbl_BasicInfo")->geometry().topLeft(), QPoint(25, 31));
        QTest::mouseClick(toggle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        check();
    }

    void basicToggleTwice()
    {
        const int top = band()->y();
        QVERIFY(!band()->isExpanded());
        QCOMPARE(band()->height(), 60);
        const QImage down = imgListBitmap(band()->chevrons(), 0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage up = imgListBitmap(band()->chevrons(), 1).toImage().convertToFormat(QImage::Format_ARGB32);
        // If both chevrons were the same picture, the glyph checks below would pass even when the
        // button never changed its icon.
        QVERIFY(down != up);
        QCOMPARE(glyph(toggle()), down);

        QTest::mouseClick(toggle(), Qt::LeftButton);
        QVERIFY(band()->isExpanded());
        QCOMPARE(band()->height(), 330);
        // The panel below moves with the band: its top is the band's own top plus the band's
        // height plus 15, here 330 and after folding 60.
        QCOMPARE(part("pnl_IOTCtrl")->y(), top + 330 + 15);
        QCOMPARE(glyph(toggle()), up);
        QCOMPARE(part<CanvasWidget>("img_Basic")->canvas().height(), 330);

        QTest::mouseClick(toggle(), Qt::LeftButton);
        QVERIFY(!band()->isExpanded());
        QCOMPARE(band()->height(), 60);
        QCOMPARE(part("pnl_IOTCtrl")->y(), top + 60 + 15);
        QCOMPARE(glyph(toggle()), down);
        QCOMPARE(toggle()->text(), QStringLiteral("Basic config"));
    }

    // The start makes the band's strip and buttons only; the first expand
    // makes the fields, named, captioned and drawn, once.
    void fieldsMadeOnFirstExpand()
    {
        FMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QCoreApplication::processEvents();
        const char *const made[] = {"pnl_Basic_Data", "img_BasicWhite", "lbledt_UPNP", "lbledt_Http", "lbledt_DevID",
                                    "lbledt_DevType", "lbledt_User", "lbledt_PSD", "lbledt_DevName", "lbledt_MAC",
                                    "lbl_IPType", "cbb_IPType", "lbledt_StaticIP", "lbledt_Gateway", "lbledt_Mask"};
        // Asks through part(), which only searches the window, so the question itself cannot bring
        // the fields into being.
        for (const char *name : made)
            QVERIFY2(!part(name), name);
        for (const char *name : {"img_Basic", "lbl_Basic", "lbl_BasicInfo", "btn_ShowBasic", "btn_SetBasic",
                                 "btn_UDP_Save", "btn_WebUp"})
            QVERIFY2(part(name), name);
        QVERIFY(!band()->hasFields());
        // Nothing typed yet: empty fields, DHCP.
        QCOMPARE(band()->fields().devName, QString());
        QCOMPARE(band()->fields().ipType, 0);

        QTest::mouseClick(toggle(), Qt::LeftButton);
        QCoreApplication::processEvents();
        for (const char *name : made) {
            QWidget *widget = part(name);
            QVERIFY2(widget && widget->isVisible(), name);
        }
        QCOMPARE(field("lbledt_DevName")->editLabel()->text(), langText("lang_Lbl_DevName"));
        QCOMPARE(part<QComboBox>("cbb_IPType")->itemText(1), langText("lang_cbb_StaticIP"));
        const QImage &frame = part<CanvasWidget>("img_BasicWhite")->canvas();
        QCOMPARE(frame.size(), QSize(550, 209));
        // The corner has the border colour and the inside is white. The canvas is 550 x 209, the
        // size of the data panel it lies behind.
        QCOMPARE(QColor(frame.pixel(0, 0)), SettingsBand::Border);
        QCOMPARE(QColor(frame.pixel(2, 2)), QColor(Qt::white));

        // Folded and unfolded again: the same fields, with what they held.
        LabeledEdit *name = field("lbledt_DevName");
        name->setText(QStringLiteral("Hall"));
        QTest::mouseClick(toggle(), Qt::LeftButton);
        QVERIFY(!name->isVisible());
        QTest::mouseClick(toggle(), Qt::LeftButton);
        // Compares pointers: the same object must come back, not a new one with the same text.
        QCOMPARE(field("lbledt_DevName"), name);
        // findChild returns a single match even when there are several, so the children are
        // counted to rule out a second set of fields under the same names.
        QCOMPARE(FMain->findChildren<LabeledEdit *>(QStringLiteral("lbledt_DevName")).size(), 1);
        QCOMPARE(band()->fields().devName, QStringLiteral("Hall"));
    }

    // A record shown while the band is still folded makes the fields and
    // fills them; they show once the band unfolds.
    void recordFillsFieldsNotYetMade()
    {
        DeviceParamRecord record;
        strToFixedBuf(record.ucModName, QStringLiteral("Yard"));
        // The flag stands for static IP, so the box must come out at index 1 and Gateway must be
        // enabled, although the user has neither picked an item nor opened the band.
        record.ucFlags = DeviceParamRecord::StaticIPFlag;
        band()->showRecord(record);
        QVERIFY(band()->hasFields());
        QVERIFY(!band()->isExpanded());
        QCOMPARE(field("lbledt_DevName")->text(), QStringLiteral("Yard"));
        QCOMPARE(part<QComboBox>("cbb_IPType")->currentIndex(), 1);
        QVERIFY(field("lbledt_Gateway")->isEnabled());
        // The window is not shown in this test, so isVisible() would be false in any case.
        // isHidden() tells whether the panel itself is held back.
        QVERIFY(part("pnl_Basic_Data")->isHidden());
    }

    void drawFrame273x145()
    {
        const QColor fill(0xE3, 0xF9, 0xE1);
        const QColor pen(0xD3, 0xE8, 0xD0);
        CanvasWidget image;
        image.resize(273, 145);
        image.newCanvas();
        // The frame is given its last column and row, 272 and 144, not the canvas size of 273 x
        // 145.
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
        // The top and bottom rows count 273 each. The sides add 145 - 2 = 143 each, so that the
        // corners are not counted twice: 832 border pixels. With the 271 * 143 = 38753 inside,
        // that makes 39585, which is 273 * 145.
        QCOMPARE(ring, 2 * 273 + 2 * 143);
        QCOMPARE(inner, 271 * 143);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// at the end; Qt Test finds the private slots through it.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
