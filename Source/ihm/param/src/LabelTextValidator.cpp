#include "param/LabelTextValidator.h"

#include "base/FctLabelXMLFile.h"

#include <QLineEdit>

QValidator::State CLabelTextValidator::validate(QString& input, int&) const
{
    for (const QChar c : input) {
        // A line holds no line break either, though the file could keep one.
        if (!IsLabelCharacter(c.unicode()) || c == u'\t' || c == u'\n' || c == u'\r')
            return Invalid;
    }
    return Acceptable;
}

void RefuseNonLabelText(QLineEdit* edit)
{
    edit->setValidator(new CLabelTextValidator(edit));
}
