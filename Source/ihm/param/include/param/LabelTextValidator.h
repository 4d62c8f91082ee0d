// The text of a label, a unit or an event name, as the label file will hold
// it: characters that XML cannot carry (control characters, lone surrogates,
// U+FFFE, U+FFFF) are refused where the user types or pastes them.
#pragma once

#include <QValidator>

class QLineEdit;

class CLabelTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

// Gives `edit` a label validator owned by it.
void RefuseNonLabelText(QLineEdit* edit);
