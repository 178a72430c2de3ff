/*
 * Collects a few settings in a form, hands them to a BatchSettingsRun and shows its progress in a
 * list with one row for each device. startBatch() checks the input, reads the devices again from
 * the engine, rebuilds the rows and starts the run. From there the run's signals drive the window:
 * deviceStarted and deviceFinished write to the row with the device's index, and finished writes
 * the summary and unlocks the form. Rows and run must therefore be given the same list in the same
 * order. The engine is held by reference and has to outlive the dialog.
 */
#include "windows/BatchSettingsDialog.h"

#include "DeviceEngine.h"
#include "lang/StatusTexts.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"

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

// An edit with nothing but spaces counts as not filled in, so the setting stays as each device has
// it.
std::optional<QString> given(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

BatchSettingsDialog::BatchSettingsDialog(DeviceEngine &engine, const QList<quint64> &ids, QWidget *parent)
    : QDialog(parent),
      m_engine(engine),
      m_ids(ids),
      m_run(engine.udpLink(), engine.discovery(), engine.config(), engine.devices())
{
    setObjectName(QStringLiteral("frm_BatchSettings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_ipTypeBox = new QComboBox(this);
    m_ipTypeBox->setObjectName(QStringLiteral("cbb_BatchIPType"));
    // Three empty items, because retranslate() sets texts by index and setItemText() does nothing
    // for an item that does not exist.
    m_ipTypeBox->addItems({QString(), QString(), QString()});
    m_gatewayEdit = newEdit(this, "edt_BatchGateway", 15);
    m_maskEdit = newEdit(this, "edt_BatchMask", 15);
    m_httpPortEdit = newEdit(this, "edt_BatchHttp", 5);
    m_upnpPortEdit = newEdit(this, "edt_BatchUPNP", 5);
    m_deviceTypeEdit = newEdit(this, "edt_BatchDevType", 3);

    auto *form = new QFormLayout;
    // The order here fixes the order of m_captions, and retranslate() pairs its text keys with the
    // captions by index. A new field has to be added at the same place in both.
    const QList<QWidget *> fields{m_ipTypeBox, m_gatewayEdit, m_maskEdit, m_httpPortEdit, m_upnpPortEdit,
                                  m_deviceTypeEdit};
    for (QWidget *field : fields) {
        auto *caption = new QLabel(this);
        // Swaps the four-character prefix: edt_BatchGateway gives lbl_BatchGateway. The field
        // names must keep a prefix of that length.
        caption->setObjectName(QStringLiteral("lbl_") + field->objectName().mid(4));
        // The buddy is also the way back from caption to field: retranslate(), startBatch() and
        // showRunning() all find the field through it, so a caption without one would break them.
        caption->setBuddy(field);
        m_captions << caption;
        form->addRow(caption, field);
    }

    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("lbl_BatchInfo"));
    m_infoLabel->setTextFormat(Qt::PlainText);
    m_infoLabel->setWordWrap(true);

    m_resultsView = new QTreeWidget(this);
    m_resultsView->setObjectName(QStringLiteral("tv_BatchResults"));
    m_resultsView->setColumnCount(ColumnCount);
    m_resultsView->setRootIsDecorated(false);
    m_resultsView->setUniformRowHeights(true);
    m_resultsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultsView->setMinimumSize(520, 140);
    m_resultsView->header()->setStretchLastSection(true);

    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("btn_BatchStart"));
    m_startButton->setDefault(true);
    m_stopButton = new QPushButton(this);
    m_stopButton->setObjectName(QStringLiteral("btn_BatchStop"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("btn_BatchClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_infoLabel);
    layout->addWidget(m_resultsView, 1);
    layout->addLayout(buttons);

    // Reading order: the fields, the buttons, then the results.
    QWidget *previous = m_ipTypeBox;
    for (QWidget *next : {static_cast<QWidget *>(m_gatewayEdit), static_cast<QWidget *>(m_maskEdit),
                          static_cast<QWidget *>(m_httpPortEdit), static_cast<QWidget *>(m_upnpPortEdit),
                          static_cast<QWidget *>(m_deviceTypeEdit), static_cast<QWidget *>(m_startButton),
                          static_cast<QWidget *>(m_stopButton), static_cast<QWidget *>(m_closeButton),
                          static_cast<QWidget *>(m_resultsView)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    connect(m_startButton, &QPushButton::clicked, this, &BatchSettingsDialog::startBatch);
    connect(m_stopButton, &QPushButton::clicked, this, &BatchSettingsDialog::stopBatch);
    // reject() ends in the virtual done(), as does the title bar's close button, so the wait for a
    // running batch holds for both.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_run, &BatchSettingsRun::deviceStarted, this, [this](int index) {
        if (QTreeWidgetItem *item = m_resultsView->topLevelItem(index)) {
            item->setText(ColResult, langText("lang_Hint_BatchRunning"));
            m_resultsView->scrollToItem(item);
        }
    });
    connect(&m_run, &BatchSettingsRun::deviceFinished, this, &BatchSettingsDialog::showResult);
    connect(&m_run, &BatchSettingsRun::finished, this, [this] {
        const int written = m_run.succeededCount();
        // Whatever was not written counts as the rest, cancelled devices included: 3 written out
        // of 5 gives 3 and 2.
        m_infoLabel->setText(
            langText("lang_Hint_BatchSummary").arg(written).arg(m_run.devices().size() - written));
        showRunning(false);
        emit batchFinished();
        // Listeners have heard batchFinished() by now. The base class is called directly, which
        // closes the dialog without passing the running check in done() again.
        if (m_closeWhenDone)
            QDialog::done(QDialog::Rejected);
    });

    // Filled before retranslate(), which puts the number of rows in the window title.
    fillRows(BatchSettingsRun::devicesOf(m_engine.devices(), m_ids));
    showRunning(false);
    retranslate();
}

BatchSettingsDialog::~BatchSettingsDialog() = default;

void BatchSettingsDialog::retranslate()
{
    setWindowTitle(langText("lang_Hint_BatchTitle").arg(m_resultsView->topLevelItemCount()));
    m_ipTypeBox->setItemText(IPTypeUnchanged, langText("lang_Hint_BatchIPUnchanged"));
    m_ipTypeBox->setItemText(IPTypeDHCP, langText("lang_cbb_DHCP"));
    m_ipTypeBox->setItemText(IPTypeStatic, langText("lang_cbb_StaticIP"));
    const char *captions[] = {"lang_Lbl_IPType", "lang_Lbl_Gateway", "lang_Lbl_SubnetMask",
                              "lang_Lbl_HTTPPort", "lang_Lbl_UPNPPort", "lang_Lbl_DevIDType"};
    const QString unchanged = langText("lang_Hint_BatchUnchanged");
    for (int i = 0; i < m_captions.size(); ++i) {
        QLabel *caption = m_captions.at(i);
        caption->setText(langText(captions[i]).trimmed());
        QWidget *field = caption->buddy();
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->setPlaceholderText(unchanged);
        // The placeholder is not read out: the description says it.
        setAccessibleTexts(field, spokenCaption(caption->text()), unchanged);
    }
    m_resultsView->setHeaderLabels({langText("lang_Hint_BatchColName"), langText("lang_Hint_BatchColMAC"),
                                      langText("lang_Hint_BatchColAddress"), langText("lang_Hint_BatchColResult")});
    setAccessibleTexts(m_resultsView, langText("lang_Acc_BatchResults"));
    m_startButton->setText(langText("lang_Btn_BatchStart"));
    m_stopButton->setText(langText("lang_Btn_BatchStop"));
    m_closeButton->setText(langText("lang_Btn_BatchClose"));
    for (QPushButton *button : {m_startButton, m_stopButton, m_closeButton})
        setAccessibleTexts(button, withoutMnemonic(button->text()));
    setAccessibleTexts(m_infoLabel, m_infoLabel->text());
}

BatchFields BatchSettingsDialog::fieldsTyped() const
{
    BatchFields f;
    // dhcp has three states: true, false, or not set when the item for unchanged is chosen, in
    // which case it does not count as a change.
    switch (m_ipTypeBox->currentIndex()) {
    case IPTypeDHCP:
        f.dhcp = true;
        break;
    case IPTypeStatic:
        f.dhcp = false;
        break;
    default:
        break;
    }
    f.gateway = given(m_gatewayEdit);
    f.mask = given(m_maskEdit);
    f.httpPort = given(m_httpPortEdit);
    f.upnpPort = given(m_upnpPortEdit);
    f.idType = given(m_deviceTypeEdit);
    return f;
}

QString BatchSettingsDialog::infoText() const
{
    return m_infoLabel->text();
}

// Null for None lets startBatch() use the result directly as its test for a bad field. The IP type
// has no edit here, as its choices cannot be mistyped.
QLineEdit *BatchSettingsDialog::editOf(BatchFields::Field field) const
{
    switch (field) {
    case BatchFields::Field::Gateway: return m_gatewayEdit;
    case BatchFields::Field::Mask: return m_maskEdit;
    case BatchFields::Field::HttpPort: return m_httpPortEdit;
    case BatchFields::Field::UpnpPort: return m_upnpPortEdit;
    case BatchFields::Field::IdType: return m_deviceTypeEdit;
    case BatchFields::Field::None: break;
    }
    return nullptr;
}

void BatchSettingsDialog::fillRows(const QList<BatchDevice> &devices)
{
    m_resultsView->clear();
    for (const BatchDevice &d : devices) {
        auto *item = new QTreeWidgetItem(m_resultsView);
        item->setText(ColName, d.name);
        // A device without a known MAC address gets an empty cell.
        item->setText(ColMAC, d.mac ? macToEditStr(*d.mac) : QString());
        item->setText(ColAddress, d.address);
        item->setText(ColResult, langText("lang_Hint_BatchWaiting"));
    }
    // Only the columns before the result are fitted to their contents; the result column is the
    // last one and stretches over the remaining width.
    for (int c = 0; c < ColResult; ++c)
        m_resultsView->resizeColumnToContents(c);
}

void BatchSettingsDialog::startBatch()
{
    if (m_run.isRunning())
        return;
    // The checks up to the search test return before the rows are rebuilt, so a refused start
    // leaves the results of the previous batch on show.
    const BatchFields fields = fieldsTyped();
    if (fields.isEmpty()) {
        m_infoLabel->setText(langText("lang_Hint_BatchNothing"));
        m_ipTypeBox->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QLineEdit *bad = editOf(fields.firstBadField())) {
        QString caption;
        // The message names the field by its caption, found by looking for the label whose buddy
        // is the bad edit.
        for (QLabel *label : m_captions)
            if (label->buddy() == bad)
                caption = spokenCaption(label->text());
        m_infoLabel->setText(langText("lang_Hint_BatchBadField").arg(caption));
        bad->setFocus(Qt::OtherFocusReason);
        bad->selectAll();
        return;
    }
    // The search and the batch share the reply of the UDP link.
    if (m_engine.discovery().isSearching()) {
        m_infoLabel->setText(langText("lang_Hint_BatchSearching"));
        return;
    }
    // The credentials and addresses as the list has them now.
    const QList<BatchDevice> devices = BatchSettingsRun::devicesOf(m_engine.devices(), m_ids);
    // Rows and info line are reset before start(), because the run's signals write to both. If the
    // batch ended inside start(), clearing the line afterwards would wipe out its summary.
    fillRows(devices);
    m_infoLabel->clear();
    if (!m_run.start(devices, fields))
        return;
    // A run can already be over when start() returns. Its finished signal has then unlocked the
    // form, and locking it now would leave it locked with no further signal to undo that.
    if (m_run.isRunning())
        showRunning(true);
}

void BatchSettingsDialog::stopBatch()
{
    // Only asks the run to end. The buttons and fields change when finished arrives.
    m_run.cancel();
}

void BatchSettingsDialog::done(int result)
{
    // Closing during device 2 of 5 cancels the rest and returns with the dialog still open; the
    // finished handler closes it later, as rejected whatever result was passed. The flag is set
    // before cancel(), so it also counts if finished is emitted within that call.
    if (m_run.isRunning()) {
        // Frames already out get their answer first; then the dialog goes.
        m_closeWhenDone = true;
        m_run.cancel();
        return;
    }
    QDialog::done(result);
}

void BatchSettingsDialog::showResult(int index, const BatchDevice &device)
{
    // topLevelItem() gives null for an index outside the list, and such a result is dropped.
    if (QTreeWidgetItem *item = m_resultsView->topLevelItem(index))
        item->setText(ColResult, outcomeText(device));
}

void BatchSettingsDialog::showRunning(bool running)
{
    m_startButton->setEnabled(!running);
    m_stopButton->setEnabled(running);
    // The fields are locked while the batch runs, so what they show stays what is being written.
    for (QLabel *caption : m_captions)
        caption->buddy()->setEnabled(!running);
    // Start is the only thing to do before, the list the thing to read after.
    if (!running && m_stopButton->hasFocus())
        m_resultsView->setFocus(Qt::OtherFocusReason);
}

QString BatchSettingsDialog::outcomeText(const BatchDevice &d)
{
    switch (d.outcome) {
    case BatchDevice::Outcome::Pending: return langText("lang_Hint_BatchWaiting");
    case BatchDevice::Outcome::Written: return langText("lang_Hint_BatchWritten");
    case BatchDevice::Outcome::PasswordRejected: return langText("lang_Hint_BatchPassword");
    case BatchDevice::Outcome::DeviceError:
        // The status is shown as at least two hex digits: 10 becomes 0A. The number is put in
        // capitals on its own, before it goes into the sentence, so the translated text keeps its
        // case.
        return langText("lang_Hint_BatchDeviceError")
            .arg(QStringLiteral("%1").arg(d.statusCode, 2, 16, QLatin1Char('0')).toUpper());
    case BatchDevice::Outcome::CheckRefused:
        // The refusal is first turned into a text key and then into its translation, which fills
        // the gap in the outer sentence.
        return langText("lang_Hint_BatchCheck").arg(langText(statusTextKey(d.refusal)).trimmed());
    case BatchDevice::Outcome::BadValue: return langText("lang_Hint_BatchBadValue").arg(d.detail);
    case BatchDevice::Outcome::NoAnswer: return langText("lang_Hint_BatchNoAnswer");
    case BatchDevice::Outcome::SendFailed: return langText("lang_Hint_BatchSendFailed").arg(d.detail);
    case BatchDevice::Outcome::NotController: return langText("lang_Hint_BatchNotController");
    case BatchDevice::Outcome::Cancelled: return langText("lang_Hint_BatchCancelled");
    }
    // Reached only for a value outside the cases above. With no default branch, a compiler can
    // warn when a new outcome lacks its text.
    return QString();
}
