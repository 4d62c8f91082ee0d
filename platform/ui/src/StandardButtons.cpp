/*
 * Gives the caption of a standard button id in the toolkit's own wording, so it follows the
 * installed translations. Dialog buttons are read off a temporary button box, the wizard's three
 * come from its translation context, and an unknown id gives an empty string.
 */
#include "platform/ui/StandardButtons.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/ui/PropertySheet.h"

namespace k52::ui {

namespace {

QString BoxButtonText(QDialogButtonBox::StandardButton button)
{
    // The box owns the button and takes it along on return, so the text leaves by value.
    QDialogButtonBox box;
    return box.addButton(button)->text();
}

}  // namespace

QString StandardButtonText(int id)
{
    switch (id) {
    case kIdOk:
        return BoxButtonText(QDialogButtonBox::Ok);
    case kIdCancel:
        return BoxButtonText(QDialogButtonBox::Cancel);
    case kIdYes:
        return BoxButtonText(QDialogButtonBox::Yes);
    case kIdNo:
        return BoxButtonText(QDialogButtonBox::No);
    case kIdHelp:
        return BoxButtonText(QDialogButtonBox::Help);
    case kIdApply:
        return BoxButtonText(QDialogButtonBox::Apply);
    // The toolkit's wizard's own texts.
    case kIdBack:
        return QCoreApplication::translate("QWizard", "< &Back");
    case kIdNext:
        return QCoreApplication::translate("QWizard", "&Next >");
    case kIdFinish:
        return QCoreApplication::translate("QWizard", "&Finish");
    default:
        return {};
    }
}

}  // namespace k52::ui
