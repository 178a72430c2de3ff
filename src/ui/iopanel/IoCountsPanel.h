#pragma once
// Where the user types the new resource counts. The range checks belong to the
// receiver of countsApplied; a text that is no number raises nothing.

#include "iopanel/GlyphButton.h"
#include "widgets/Controls.h"
#include "widgets/LabeledEdit.h"

#include <QFrame>
#include <QList>

class IoCountsPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int EditTop = 32;
    static constexpr int EditHeight = 21;
    static constexpr int EditWidth = 85;
    static constexpr int LabelWidth = 80;
    static constexpr int LabelMaxWidth = 100;

    explicit IoCountsPanel(QWidget *parent = nullptr);
    // Nothing to redraw: the strip has a plain background.
    void sizeChange() {}

    LabeledEdit *inputsEdit() const { return m_inputsEdit; }
    LabeledEdit *outputsEdit() const { return m_outputsEdit; }
    LabeledEdit *pwmEdit() const { return m_pwmEdit; }
    GlyphButton *applyButton() const { return m_applyButton; }
    // The edits as they stand, then the button.
    QList<QWidget *> tabOrder() const;

signals:
    // The button was clicked with three numbers in the edits.
    void countsApplied(int inputs, int outputs, int pwm);

private:
    LabeledEdit *makeEdit(int left, const char *key, const QString &text);
    void applyCounts();

    LabeledEdit *m_inputsEdit = nullptr;
    LabeledEdit *m_outputsEdit = nullptr;
    LabeledEdit *m_pwmEdit = nullptr;
    GlyphButton *m_applyButton = nullptr;
};
