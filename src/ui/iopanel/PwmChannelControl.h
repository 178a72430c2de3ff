#pragma once
// One PWM channel's strip: its name, the duty slider with the percentage it
// stands at, and the frequency box with its button. It only asks: the duty
// and frequency it holds are the ones the device last reported.

#include "iopanel/DutySlider.h"
#include "iopanel/GlyphButton.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QStringList>

class PwmChannelControl : public QFrame
{
    Q_OBJECT
public:
    static constexpr int UnitWidth = 240;
    static constexpr int UnitHeight = 113;
    static constexpr int InitPosition = 10;
    static constexpr int PresetIndex = 4;
    static constexpr int FrequencyMaxLength = 5;
    // The preset list of the frequency box, in list order.
    static const QStringList &presets();

    // Channel counts from 0.
    explicit PwmChannelControl(int channel, QWidget *parent = nullptr);
    int channel() const { return m_channel; }
    int frequency() const { return m_frequency; }
    void setFrequency(int value);
    int percentage() const { return m_percentage; }
    void setPercentage(int value);
    void setName(const QString &name);

    DutySlider *trackBar() const { return m_dutySlider; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *percentageLabel() const { return m_percentageLabel; }
    QLabel *frequencyLabel() const { return m_frequencyLabel; }
    QComboBox *frequencyBox() const { return m_frequencyBox; }
    GlyphButton *frequencyButton() const { return m_frequencyButton; }

signals:
    void dutyChosen(int duty);
    // The button was clicked with a number in the box; no range is checked
    // here, the receiver refuses what the device cannot take.
    void frequencyChosen(int frequency);
    // The button was clicked with a text that is no number; Message says so.
    void frequencyRejected(const QString &message);

private:
    void describeControls();
    void showPercentage(int position);
    void chooseFrequency();

    int m_channel = 0;
    int m_frequency = 0;
    int m_percentage = 0;
    DutySlider *m_dutySlider = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_percentageLabel = nullptr;
    QComboBox *m_frequencyBox = nullptr;
    GlyphButton *m_frequencyButton = nullptr;
    QLabel *m_frequencyLabel = nullptr;
};
