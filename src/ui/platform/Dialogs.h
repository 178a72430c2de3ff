#pragma once
// Modal questions and messages. Every text is shown as plain text.

#include <QString>

class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void message(QWidget *parent, const QString &text) = 0;
    virtual bool yesNo(QWidget *parent, const QString &text) = 0;
    // True with the typed text in *value when confirmed; *value keeps its
    // text when cancelled.
    virtual bool inputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                            QString *value) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual QString selectFolder(QWidget *parent, const QString &caption, const QString &start) = 0;
    // The file to write (replacing one was confirmed) or to read; an empty
    // text when cancelled. filter as QFileDialog takes it ("Name (*.a *.b);;...").
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filter) = 0;
};
