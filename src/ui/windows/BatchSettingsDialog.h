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

    QComboBox *cbb_BatchIPType = nullptr;
    QLineEdit *edt_BatchGateway = nullptr;
    QLineEdit *edt_BatchMask = nullptr;
    QLineEdit *edt_BatchHttp = nullptr;
    QLineEdit *edt_BatchUPNP = nullptr;
    QLineEdit *edt_BatchDevType = nullptr;
    QLabel *lbl_BatchInfo = nullptr;
    QTreeWidget *tv_BatchResults = nullptr;
    QPushButton *btn_BatchStart = nullptr;
    QPushButton *btn_BatchStop = nullptr;
    QPushButton *btn_BatchClose = nullptr;

    // The fields filled in; an empty edit gives nothing.
    BatchFields Fields() const;
    BatchSettingsRun &Run() { return FRun; }
    // The result text of a device, as the list shows it.
    static QString OutcomeText(const BatchDevice &device);

    void Retranslate();

public slots:
    void btn_BatchStartClick();
    void btn_BatchStopClick();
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

    DeviceEngine &FEngine;
    QList<quint64> FIds;
    BatchSettingsRun FRun;
    QList<QLabel *> FCaptions;
    bool FCloseWhenDone = false;
};
