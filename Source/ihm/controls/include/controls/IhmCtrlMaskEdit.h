// The edit field of the write-options dialog. Its mask is never filled, so
// it behaves as a plain edit field; the members are kept for the dialog.
#pragma once

#include <QLineEdit>

class CIhmCtrlMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    bool maskActive = false;
    QString editBuffer;
    QString maskPattern;
    QString literalTemplate;
    QString acceptedCharacters;
    QString highestCharacters;
};
