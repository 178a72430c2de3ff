/*
 * Shows three number edits and a button, and turns a click on the button into one request.
 * makeEdit gives the edits the same size and label rules, and applyCounts reads their texts and
 * emits countsApplied only when all three convert, so a receiver gets a complete set or nothing.
 */
#include "IoCountsPanel.h"

#include "GlyphButton.h"
#include "PanelParts.h"
#include "protocol/Conversions.h"
#include "session/ProgramTexts.h"
#include "widgets/Accessibility.h"
#include "widgets/Controls.h"
#include "widgets/LabeledEdit.h"

IoCountsPanel::IoCountsPanel(QWidget *parent) : QFrame(parent)
{
    makePanelFrame(this);
    m_outputsEdit = makeEdit(32, "lang_Lbl_DevOutIOCount", QStringLiteral("4"));
    m_inputsEdit = makeEdit(136, "lang_Lbl_DevInIOCount", QStringLiteral("4"));
    m_pwmEdit = makeEdit(240, "lang_Lbl_DevPWMIOCount", QStringLiteral("2"));
    m_applyButton = new GlyphButton(this);
    m_applyButton->setGeometry(350, 26, 120, 30);
    m_applyButton->setText(langText(QStringLiteral("lang_Lbl_DevIOConfig")));
    connect(m_applyButton, &QPushButton::clicked, this, &IoCountsPanel::applyCounts);
    m_outputsEdit->setObjectName(QStringLiteral("LblEdt_Out"));
    m_inputsEdit->setObjectName(QStringLiteral("LblEdt_In"));
    m_pwmEdit->setObjectName(QStringLiteral("LblEdt_PWM"));
    m_applyButton->setObjectName(QStringLiteral("Btn_Config"));
    setAccessibleTexts(m_applyButton, m_applyButton->text());
}

LabeledEdit *IoCountsPanel::makeEdit(int left, const char *key, const QString &text)
{
    auto *edit = new LabeledEdit(this, LabeledEdit::LabelPosition::Above);
    edit->setLabelText(langText(QString::fromLatin1(key)));
    edit->setGeometry(left, EditTop, EditWidth, EditHeight);
    // Wider where this font needs it, short of the next edit's label.
    const int textWidth = edit->editLabel()->fontMetrics().horizontalAdvance(edit->editLabel()->text().trimmed()) + 2;
    // A caption of 60 pixels gets 80, one of 93 keeps 93 and one of 130 is held at 100, which
    // stays below the 104 pixels from one edit to the next.
    edit->setLabelWidth(qBound(LabelWidth, textWidth, LabelMaxWidth));
    edit->setText(text);
    setAccessibleTexts(edit, spokenCaption(edit->editLabel()->text()));
    return edit;
}

void IoCountsPanel::applyCounts()
{
    int inputs = 0;
    int outputs = 0;
    int pwm = 0;
    try {
        // The emit waits for all three, so a bad text in the last edit also discards the two
        // numbers read before it.
        inputs = strToInt32(m_inputsEdit->text());
        outputs = strToInt32(m_outputsEdit->text());
        pwm = strToInt32(m_pwmEdit->text());
    } catch (const ConvertError &) {
        return;   // not a number: no request and no message
    }
    // Inputs go first here although the outputs edit stands leftmost; three plain ints would swap
    // without a compile error.
    emit countsApplied(inputs, outputs, pwm);
}

QList<QWidget *> IoCountsPanel::tabOrder() const
{
    return {m_outputsEdit, m_inputsEdit, m_pwmEdit, m_applyButton};
}
