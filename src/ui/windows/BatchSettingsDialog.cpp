#include "windows/BatchSettingsDialog.h"

#include "DeviceEngine.h"
#include "session/ProgramTexts.h"
#include "widgets/untAccess.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLineEdit *newEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

std::optional<QString> given(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

BatchSettingsDialog::BatchSettingsDialog(DeviceEngine &engine, const QList<quint64> &ids, QWidget *parent)
    : QDialog(parent),
      FEngine(engine),
      FIds(ids),
      FRun(engine.udpLink(), engine.discovery(), engine.config(), engine.devices())
{
    setObjectName(QStringLiteral("frm_BatchSettings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cbb_BatchIPType = new QComboBox(this);
    cbb_BatchIPType->setObjectName(QStringLiteral("cbb_BatchIPType"));
    cbb_BatchIPType->addItems({QString(), QString(), QString()});
    edt_BatchGateway = newEdit(this, "edt_BatchGateway", 15);
    edt_BatchMask = newEdit(this, "edt_BatchMask", 15);
    edt_BatchHttp = newEdit(this, "edt_BatchHttp", 5);
    edt_BatchUPNP = newEdit(this, "edt_BatchUPNP", 5);
    edt_BatchDevType = newEdit(this, "edt_BatchDevType", 3);

    auto *form = new QFormLayout;
    const QList<QWidget *> fields{cbb_BatchIPType, edt_BatchGateway, edt_BatchMask, edt_BatchHttp, edt_BatchUPNP,
                                  edt_BatchDevType};
    for (QWidget *field : fields) {
        auto *caption = new QLabel(this);
        caption->setObjectName(QStringLiteral("lbl_") + field->objectName().mid(4));
        caption->setBuddy(field);
        FCaptions << caption;
        form->addRow(caption, field);
    }

    lbl_BatchInfo = new QLabel(this);
    lbl_BatchInfo->setObjectName(QStringLiteral("lbl_BatchInfo"));
    lbl_BatchInfo->setTextFormat(Qt::PlainText);
    lbl_BatchInfo->setWordWrap(true);

    tv_BatchResults = new QTreeWidget(this);
    tv_BatchResults->setObjectName(QStringLiteral("tv_BatchResults"));
    tv_BatchResults->setColumnCount(ColumnCount);
    tv_BatchResults->setRootIsDecorated(false);
    tv_BatchResults->setUniformRowHeights(true);
    tv_BatchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    tv_BatchResults->setMinimumSize(520, 140);
    tv_BatchResults->header()->setStretchLastSection(true);

    btn_BatchStart = new QPushButton(this);
    btn_BatchStart->setObjectName(QStringLiteral("btn_BatchStart"));
    btn_BatchStart->setDefault(true);
    btn_BatchStop = new QPushButton(this);
    btn_BatchStop->setObjectName(QStringLiteral("btn_BatchStop"));
    btn_BatchClose = new QPushButton(this);
    btn_BatchClose->setObjectName(QStringLiteral("btn_BatchClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_BatchStart);
    buttons->addWidget(btn_BatchStop);
    buttons->addWidget(btn_BatchClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbl_BatchInfo);
    layout->addWidget(tv_BatchResults, 1);
    layout->addLayout(buttons);

    // Reading order: the fields, the buttons, then the results.
    QWidget *previous = cbb_BatchIPType;
    for (QWidget *next : {static_cast<QWidget *>(edt_BatchGateway), static_cast<QWidget *>(edt_BatchMask),
                          static_cast<QWidget *>(edt_BatchHttp), static_cast<QWidget *>(edt_BatchUPNP),
                          static_cast<QWidget *>(edt_BatchDevType), static_cast<QWidget *>(btn_BatchStart),
                          static_cast<QWidget *>(btn_BatchStop), static_cast<QWidget *>(btn_BatchClose),
                          static_cast<QWidget *>(tv_BatchResults)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(btn_BatchStart, &QPushButton::clicked, this, &BatchSettingsDialog::btn_BatchStartClick);
    connect(btn_BatchStop, &QPushButton::clicked, this, &BatchSettingsDialog::btn_BatchStopClick);
    connect(btn_BatchClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&FRun, &BatchSettingsRun::deviceStarted, this, [this](int index) {
        if (QTreeWidgetItem *item = tv_BatchResults->topLevelItem(index)) {
            item->setText(ColResult, LangText("lang_Hint_BatchRunning"));
            tv_BatchResults->scrollToItem(item);
        }
    });
    connect(&FRun, &BatchSettingsRun::deviceFinished, this, &BatchSettingsDialog::showResult);
    connect(&FRun, &BatchSettingsRun::finished, this, [this] {
        const int written = FRun.succeededCount();
        lbl_BatchInfo->setText(
            LangText("lang_Hint_BatchSummary").arg(written).arg(FRun.devices().size() - written));
        showRunning(false);
        emit batchFinished();
        if (FCloseWhenDone)
            QDialog::done(QDialog::Rejected);
    });

    fillRows(BatchSettingsRun::devicesOf(FEngine.devices(), FIds));
    showRunning(false);
    Retranslate();
}

BatchSettingsDialog::~BatchSettingsDialog() = default;

void BatchSettingsDialog::Retranslate()
{
    setWindowTitle(LangText("lang_Hint_BatchTitle").arg(tv_BatchResults->topLevelItemCount()));
    cbb_BatchIPType->setItemText(IPTypeUnchanged, LangText("lang_Hint_BatchIPUnchanged"));
    cbb_BatchIPType->setItemText(IPTypeDHCP, LangText("lang_cbb_DHCP"));
    cbb_BatchIPType->setItemText(IPTypeStatic, LangText("lang_cbb_StaticIP"));
    const char *captions[] = {"lang_Lbl_IPType", "lang_Lbl_Gateway", "lang_Lbl_SubnetMask",
                              "lang_Lbl_HTTPPort", "lang_Lbl_UPNPPort", "lang_Lbl_DevIDType"};
    const QString unchanged = LangText("lang_Hint_BatchUnchanged");
    for (int i = 0; i < FCaptions.size(); ++i) {
        QLabel *caption = FCaptions.at(i);
        caption->setText(LangText(captions[i]).trimmed());
        QWidget *field = caption->buddy();
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setPlaceholderText(unchanged);
        // The placeholder is not read out: the description says it.
        SetAccessibleTexts(field, SpokenCaption(caption->text()), unchanged);
    }
    tv_BatchResults->setHeaderLabels({LangText("lang_Hint_BatchColName"), LangText("lang_Hint_BatchColMAC"),
                                      LangText("lang_Hint_BatchColAddress"), LangText("lang_Hint_BatchColResult")});
    SetAccessibleTexts(tv_BatchResults, LangText("lang_Acc_BatchResults"));
    btn_BatchStart->setText(LangText("lang_Btn_BatchStart"));
    btn_BatchStop->setText(LangText("lang_Btn_BatchStop"));
    btn_BatchClose->setText(LangText("lang_Btn_BatchClose"));
    for (QPushButton *button : {btn_BatchStart, btn_BatchStop, btn_BatchClose})
        SetAccessibleTexts(button, WithoutMnemonic(button->text()));
    SetAccessibleTexts(lbl_BatchInfo, lbl_BatchInfo->text());
}

BatchFields BatchSettingsDialog::Fields() const
{
    BatchFields f;
    switch (cbb_BatchIPType->currentIndex()) {
    case IPTypeDHCP:
        f.dhcp = true;
        break;
    case IPTypeStatic:
        f.dhcp = false;
        break;
    default:
        break;
    }
    f.gateway = given(edt_BatchGateway);
    f.mask = given(edt_BatchMask);
    f.httpPort = given(edt_BatchHttp);
    f.upnpPort = given(edt_BatchUPNP);
    f.idType = given(edt_BatchDevType);
    return f;
}

QLineEdit *BatchSettingsDialog::editOf(BatchFields::Field field) const
{
    switch (field) {
    case BatchFields::Field::Gateway: return edt_BatchGateway;
    case BatchFields::Field::Mask: return edt_BatchMask;
    case BatchFields::Field::HttpPort: return edt_BatchHttp;
    case BatchFields::Field::UpnpPort: return edt_BatchUPNP;
    case BatchFields::Field::IdType: return edt_BatchDevType;
    case BatchFields::Field::None: break;
    }
    return nullptr;
}

void BatchSettingsDialog::fillRows(const QList<BatchDevice> &devices)
{
    tv_BatchResults->clear();
    for (const BatchDevice &d : devices) {
        auto *item = new QTreeWidgetItem(tv_BatchResults);
        item->setText(ColName, d.name);
        item->setText(ColMAC, d.mac ? MACToEditStr(*d.mac) : QString());
        item->setText(ColAddress, d.address);
        item->setText(ColResult, LangText("lang_Hint_BatchWaiting"));
    }
    for (int c = 0; c < ColResult; ++c)
        tv_BatchResults->resizeColumnToContents(c);
}

void BatchSettingsDialog::btn_BatchStartClick()
{
    if (FRun.isRunning())
        return;
    const BatchFields fields = Fields();
    if (fields.isEmpty()) {
        lbl_BatchInfo->setText(LangText("lang_Hint_BatchNothing"));
        cbb_BatchIPType->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QLineEdit *bad = editOf(fields.firstBadField())) {
        QString caption;
        for (QLabel *label : FCaptions)
            if (label->buddy() == bad)
                caption = SpokenCaption(label->text());
        lbl_BatchInfo->setText(LangText("lang_Hint_BatchBadField").arg(caption));
        bad->setFocus(Qt::OtherFocusReason);
        bad->selectAll();
        return;
    }
    // The search and the batch share the reply of the UDP link.
    if (FEngine.discovery().isSearching()) {
        lbl_BatchInfo->setText(LangText("lang_Hint_BatchSearching"));
        return;
    }
    // The credentials and addresses as the list has them now.
    const QList<BatchDevice> devices = BatchSettingsRun::devicesOf(FEngine.devices(), FIds);
    fillRows(devices);
    lbl_BatchInfo->clear();
    if (!FRun.start(devices, fields))
        return;
    if (FRun.isRunning())
        showRunning(true);
}

void BatchSettingsDialog::btn_BatchStopClick()
{
    FRun.cancel();
}

void BatchSettingsDialog::done(int result)
{
    if (FRun.isRunning()) {
        // Frames already out get their answer first; then the dialog goes.
        FCloseWhenDone = true;
        FRun.cancel();
        return;
    }
    QDialog::done(result);
}

void BatchSettingsDialog::showResult(int index, const BatchDevice &device)
{
    if (QTreeWidgetItem *item = tv_BatchResults->topLevelItem(index))
        item->setText(ColResult, OutcomeText(device));
}

void BatchSettingsDialog::showRunning(bool running)
{
    btn_BatchStart->setEnabled(!running);
    btn_BatchStop->setEnabled(running);
    for (QLabel *caption : FCaptions)
        caption->buddy()->setEnabled(!running);
    // Start is the only thing to do before, the list the thing to read after.
    if (!running && btn_BatchStop->hasFocus())
        tv_BatchResults->setFocus(Qt::OtherFocusReason);
}

QString BatchSettingsDialog::OutcomeText(const BatchDevice &d)
{
    switch (d.outcome) {
    case BatchDevice::Outcome::Pending: return LangText("lang_Hint_BatchWaiting");
    case BatchDevice::Outcome::Written: return LangText("lang_Hint_BatchWritten");
    case BatchDevice::Outcome::PasswordRejected: return LangText("lang_Hint_BatchPassword");
    case BatchDevice::Outcome::DeviceError:
        return LangText("lang_Hint_BatchDeviceError")
            .arg(QStringLiteral("%1").arg(d.statusCode, 2, 16, QLatin1Char('0')).toUpper());
    case BatchDevice::Outcome::CheckRefused:
        return LangText("lang_Hint_BatchCheck").arg(LangText(d.refusalKey).trimmed());
    case BatchDevice::Outcome::BadValue: return LangText("lang_Hint_BatchBadValue").arg(d.detail);
    case BatchDevice::Outcome::NoAnswer: return LangText("lang_Hint_BatchNoAnswer");
    case BatchDevice::Outcome::SendFailed: return LangText("lang_Hint_BatchSendFailed").arg(d.detail);
    case BatchDevice::Outcome::NotController: return LangText("lang_Hint_BatchNotController");
    case BatchDevice::Outcome::Cancelled: return LangText("lang_Hint_BatchCancelled");
    }
    return QString();
}
