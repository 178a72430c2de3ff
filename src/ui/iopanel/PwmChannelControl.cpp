/*
 * Builds one PWM strip: a duty slider with its percentage label, and an editable frequency box
 * with a button. User input leaves as signals: the slider's dutyChosen is passed on, while a click
 * on the button converts the box text and ends in frequencyChosen or frequencyRejected. Values
 * come back through setFrequency and setPercentage, which store the number and show it in the
 * controls. User input does not touch the stored numbers, so they can differ from what the
 * controls show.
 */
#include "PwmChannelControl.h"

#include "DutySlider.h"
#include "GlyphButton.h"
#include "PanelParts.h"
#include "protocol/Conversions.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>

#include <algorithm>

const QStringList &PwmChannelControl::presets()
{
    // Built on the first call and kept, so the returned reference stays valid. PresetIndex 4
    // selects "200", so inserting an entry before it changes the initial choice.
    static const QStringList presets{
        QStringLiteral("14"),  QStringLiteral("25"),   QStringLiteral("50"),   QStringLiteral("100"),
        QStringLiteral("200"), QStringLiteral("400"),  QStringLiteral("800"),  QStringLiteral("1700"),
        QStringLiteral("3500"), QStringLiteral("7000"), QStringLiteral("14000")};
    return presets;
}

PwmChannelControl::PwmChannelControl(int channel, QWidget *parent) : QFrame(parent), m_channel(channel)
{
    setFrameShape(QFrame::NoFrame);

    m_dutySlider = new DutySlider(this);
    m_dutySlider->setGeometry(11, 32, 230, 33);
    m_dutySlider->setRange(0, 100);
    m_dutySlider->setTickInterval(10);
    m_dutySlider->setTickPosition(QSlider::TicksBelow);
    // Set before valueChanged is connected, because showPercentage writes to a label that does not
    // exist yet; the constructor's last line fills that label.
    m_dutySlider->setValue(InitPosition);
    connect(m_dutySlider, &DutySlider::dutyChosen, this, &PwmChannelControl::dutyChosen);
    connect(m_dutySlider, &QSlider::valueChanged, this, &PwmChannelControl::showPercentage);

    m_nameLabel = makePanelCaption(this, 15, 13, 120, 13, QStringLiteral("PWM"));
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_percentageLabel = makePanelCaption(this, 147, 13, 120, 13, QString());

    m_frequencyBox = new QComboBox(this);
    m_frequencyBox->setEditable(true);
    // Typed frequencies are not added to the preset list.
    m_frequencyBox->setInsertPolicy(QComboBox::NoInsert);
    m_frequencyBox->lineEdit()->setMaxLength(FrequencyMaxLength);
    m_frequencyBox->setGeometry(57, 76, 80, 21);
    m_frequencyBox->addItems(presets());
    m_frequencyBox->setCurrentIndex(PresetIndex);

    m_frequencyButton = new GlyphButton(this);
    m_frequencyButton->setGeometry(143, 74, 85, 25);
    m_frequencyButton->setText(langText(QStringLiteral("lang_Btn_DevPWMFrequency")));
    connect(m_frequencyButton, &QPushButton::clicked, this, &PwmChannelControl::chooseFrequency);

    // The caption reaches under the frequency box; the box stays on top.
    m_frequencyLabel = makePanelCaption(this, 15, 80, 120, 13, langText(QStringLiteral("lang_Lbl_DevPWMFrequency")));
    m_frequencyLabel->lower();
    // Where the caption is wider in this font than the design allowed, the box
    // starts later and gives up width, so the caption stays readable and the
    // button keeps its place inside the strip.
    const int captionEnd = m_frequencyLabel->x() + m_frequencyLabel->fontMetrics().horizontalAdvance(m_frequencyLabel->text()) + 4;
    // Example: a caption ending at 77 gives a shift of 20 from the box's 57. The width would drop
    // from 80 to 60, which keeps the right edge at 136 and the button at 143. If the minimum width
    // is 63, the right edge becomes 139, and 139 + 6 - 143 moves the button 2 to the right.
    if (const int shift = captionEnd - m_frequencyBox->x(); shift > 0) {
        const QRect box = m_frequencyBox->geometry();
        const int minWidth = m_frequencyBox->fontMetrics().horizontalAdvance(QStringLiteral("14000")) + 28;
        const int width = std::max(minWidth, box.width() - shift);
        m_frequencyBox->setGeometry(box.x() + shift, box.y(), width, box.height());
        const int buttonShift = std::max(0, m_frequencyBox->geometry().right() + 6 - m_frequencyButton->x());
        m_frequencyButton->move(m_frequencyButton->x() + buttonShift, m_frequencyButton->y());
    }

    m_dutySlider->setObjectName(QStringLiteral("Ftrckbr_Percentage"));
    m_nameLabel->setObjectName(QStringLiteral("Flbl_Name"));
    m_percentageLabel->setObjectName(QStringLiteral("Flbl_Percentage"));
    m_frequencyBox->setObjectName(QStringLiteral("Fcbb_Frequency"));
    m_frequencyButton->setObjectName(QStringLiteral("Fbtn_Frequency"));
    m_frequencyLabel->setObjectName(QStringLiteral("Flbl_Frequency"));
    // Needs the captions of the name, the frequency label and the button, so it runs once they are
    // all set.
    describeControls();
    showPercentage(m_dutySlider->value());
}

// Each control names its channel: a screen reader reaches it alone.
void PwmChannelControl::describeControls()
{
    const QString channel = spokenCaption(m_nameLabel->text());
    const QString frequency = spokenCaption(m_frequencyLabel->text());
    setAccessibleTexts(m_dutySlider, channel + QLatin1Char(' ') + spokenCaption(langText("lang_Lbl_DevPWMPercentage")));
    setAccessibleTexts(m_frequencyBox, channel + QLatin1Char(' ') + frequency);
    setAccessibleTexts(m_frequencyButton, channel + QLatin1Char(' ') + m_frequencyButton->text(), frequency);
}

void PwmChannelControl::showPercentage(int position)
{
    m_percentageLabel->setText(langText(QStringLiteral("lang_Lbl_DevPWMPercentage")) + QString::number(position) +
                             QStringLiteral("%"));
}

void PwmChannelControl::setFrequency(int value)
{
    // Choosing a frequency does not store it; m_frequency changes only here, and the box text is
    // replaced along with it, discarding an unfinished entry.
    m_frequency = value;
    m_frequencyBox->setEditText(QString::number(value));
}

void PwmChannelControl::setPercentage(int value)
{
    // Dragging moves the slider and its label but leaves this field alone. The label needs no call
    // here: a changed slider position reaches showPercentage through valueChanged, and an
    // unchanged one is already shown.
    m_percentage = value;
    // The slider keeps itself within 0 .. 100; the label follows its position.
    m_dutySlider->setValue(value);
}

void PwmChannelControl::setName(const QString &name)
{
    // The accessible texts contain the channel name, so they are built again after each rename.
    m_nameLabel->setText(name + QStringLiteral("  "));
    describeControls();
}

void PwmChannelControl::chooseFrequency()
{
    // Nobody to tell: nothing is converted and nothing said.
    if (!isSignalConnected(QMetaMethod::fromSignal(&PwmChannelControl::frequencyChosen)))
        return;
    int frequency = 0;
    try {
        // The box accepts free text, so the conversion can throw. The range is not checked here: a
        // number that converts goes out as it is.
        frequency = strToInt32(m_frequencyBox->currentText());
    } catch (const ConvertError &e) {
        // The return keeps a rejected text from also being sent as frequency 0; the box keeps the
        // text so the user can correct it.
        emit frequencyRejected(QString::fromStdString(e.what()));
        return;
    }
    emit frequencyChosen(frequency);
}
