#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// An edit with its caption label beside it (left) or above it, kept in place
// when the edit moves, and enabled and shown together with the edit. The
// label is the edit's buddy and lets clicks through to what lies below it.
class LabeledEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum class LabelPosition { Above, Left };

    explicit LabeledEdit(QWidget *parent, LabelPosition position = LabelPosition::Left, int spacing = 3);
    ~LabeledEdit() override;

    QLabel *editLabel() const { return m_label; }
    void setLabelText(const QString &text);
    // A label of this width instead of its text's (0: the text's).
    void setLabelWidth(int width);
    void setNumbersOnly(bool on);
    // Limits what the user types to Length characters (0: no limit). A text
    // the program sets is kept whole, as the original toolkit's edits do: a
    // six-byte password read from a device stays six characters in a field
    // that takes five typed ones, and is written back unchanged.
    void setTypingLimit(int length);
    int typingLimit() const { return m_typingLimit; }
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLabel();
    void limitTyped();

    QPointer<QLabel> m_label;
    LabelPosition m_position;
    int m_spacing;
    int m_labelWidth = 0;
    int m_typingLimit = 0;
    qsizetype m_length = 0; // the text's length as of its last reported change
};
