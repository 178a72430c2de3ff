#pragma once
// The basic settings for several devices at once: only the fields filled in
// change, every device keeps the rest. Start writes device after device and
// the result list says what became of each.

#include "BatchSettings.h"

#include <QDialog>
#include <QList>

class DeviceEngine;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class BatchSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // The result list's columns.
    enum Column { ColName, ColMAC, ColAddress, ColResult, ColumnCount };
    // The IP type's items: 0 leaves each device's own.
    enum IPTypeItem { IPTypeUnchanged, IPTypeDHCP, IPTypeStatic };

    // For the devices of engine's list with these ids, in this order.
    BatchSettingsDialog(DeviceEngine &engine, const QList<quint64> &ids, QWidget *parent = nullptr);
    ~BatchSettingsDialog() override;

    // The fields filled in; an empty edit gives nothing.
    BatchFields fieldsTyped() const;
    BatchSettingsRun &run() { return m_run; }
    // The line under the fields: what the last batch came to, or why it did
    // not start.
    QString infoText() const;
    // The result text of a device, as the list shows it.
    static QString outcomeText(const BatchDevice &device);

    void retranslate();

public slots:
    // Writes the fields filled in to the devices, one after the other.
    void startBatch();
    // No device after the one in hand.
    void stopBatch();
    // While a batch runs, closing waits for the device in hand.
    void done(int result) override;

signals:
    // The last device of a batch has its result.
    void batchFinished();

private:
    void fillRows(const QList<BatchDevice> &devices);
    void showResult(int index, const BatchDevice &device);
    void showRunning(bool running);
    QLineEdit *editOf(BatchFields::Field field) const;

    QComboBox *m_ipTypeBox = nullptr;
    QLineEdit *m_gatewayEdit = nullptr;
    QLineEdit *m_maskEdit = nullptr;
    QLineEdit *m_httpPortEdit = nullptr;
    QLineEdit *m_upnpPortEdit = nullptr;
    QLineEdit *m_deviceTypeEdit = nullptr;
    QLabel *m_infoLabel = nullptr;
    QTreeWidget *m_resultsView = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_closeButton = nullptr;

    DeviceEngine &m_engine;
    QList<quint64> m_ids;
    BatchSettingsRun m_run;
    QList<QLabel *> m_captions;
    bool m_closeWhenDone = false;
};
