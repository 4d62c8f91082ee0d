/*
 * Edits one recipient of a directory: its name, type, phone number and email address. The
 * constructor builds the controls without text, OnInitDialog fills in captions, offered types and
 * current values, and OnOK checks the input before it writes to the recipient. The recipient, the
 * directory, the offered types and phoneAllowed must be set before the dialog opens. Afterwards
 * m_stored tells whether the recipient was written, which the OK result alone does not, since OK
 * without a recipient also closes the dialog.
 */
#include "config/IhmDlgDestinataire.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "base/BaseDestinataire.h"
#include "config/RecipientFilters.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kIdentification = 2174;
constexpr int kNameLabel = 2176;
constexpr int kTypeLabel = 2175;
constexpr int kPhoneLabel = 2177;
constexpr int kEmailLabel = 2178;

constexpr std::uint32_t kTextCaption = 41915;         // "Annuaire"
constexpr std::uint32_t kTextIdentification = 41421;  // "Identification"
constexpr std::uint32_t kTextName = 41404;            // "Nom"
constexpr std::uint32_t kTextType = 41501;            // "Type de destinataire"
constexpr std::uint32_t kTextPhone = 41944;           // "N° de téléphone"
constexpr std::uint32_t kTextEmail = 41945;           // "Adresse email"
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextAdministrator = 41923;
constexpr std::uint32_t kTextOperator = 41924;
constexpr std::uint32_t kTextUser = 41925;
constexpr std::uint32_t kTextNoType = 41965;
constexpr std::uint32_t kTextNameSpace = 41918;
constexpr std::uint32_t kTextDuplicate = 41916;

void Refuse(std::uint32_t text)
{
    k52::platform::AppMessageBox(LoadShellString(text), k52::platform::kMbOk);
}
}  // namespace

CIhmDlgDestinataire::CIhmDlgDestinataire(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    // Labels start empty and are registered by id; OnInitDialog later finds them by that id to set
    // their text.
    const auto label = [this, layout](int id, int row) {
        auto* text = new QLabel(this);
        layout->addWidget(text, row, 0);
        SetControl(id, text);
    };
    const auto edit = [this, layout](int id, int row) {
        auto* field = new QLineEdit(this);
        layout->addWidget(field, row, 1);
        SetControl(id, field);
        return field;
    };
    auto* identification = new QLabel(this);
    layout->addWidget(identification, 0, 0, 1, 2);
    SetControl(kIdentification, identification);
    label(kNameLabel, 1);
    edit(kName, 1);
    label(kTypeLabel, 2);
    auto* type = new QComboBox(this);
    layout->addWidget(type, 2, 1);
    SetControl(kType, type);
    label(kPhoneLabel, 3);
    InstallPhoneFilter(*edit(kPhone, 3));
    label(kEmailLabel, 4);
    InstallEmailFilter(*edit(kEmail, 4));
    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    layout->addWidget(ok, 5, 0);
    layout->addWidget(cancel, 5, 1);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
}

bool CIhmDlgDestinataire::OnInitDialog()
{
    auto* type = Item<QComboBox>(kType);
    // Emptied first, so that initialising again does not double the entries. Each entry carries
    // its type value as item data because its position depends on what is offered: with only
    // operator and user offered, operator stands at position 0.
    type->clear();
    if (m_offerAdministrator)
        type->addItem(LoadShellString(kTextAdministrator), int{CBaseDestinataire::kAdministrator});
    if (m_offerOperator)
        type->addItem(LoadShellString(kTextOperator), int{CBaseDestinataire::kOperator});
    if (m_offerUser)
        type->addItem(LoadShellString(kTextUser), int{CBaseDestinataire::kUser});
    // The limits are set before the recipient's values, so QLineEdit cuts a stored text that is
    // longer than its limit.
    Item<QLineEdit>(kName)->setMaxLength(kNameLimit);
    Item<QLineEdit>(kPhone)->setMaxLength(kPhoneLimit);
    Item<QLineEdit>(kEmail)->setMaxLength(kEmailLimit);

    k52::ui::SetControlText(*this, kIdentification, LoadShellString(kTextIdentification));
    k52::ui::SetControlText(*this, kNameLabel, LoadShellString(kTextName));
    k52::ui::SetControlText(*this, kTypeLabel, LoadShellString(kTextType));
    k52::ui::SetControlText(*this, kPhoneLabel, LoadShellString(kTextPhone));
    k52::ui::SetControlText(*this, kEmailLabel, LoadShellString(kTextEmail));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextOk));
    setWindowTitle(LoadShellString(kTextCaption));

    if (recipient) {
        Item<QLineEdit>(kName)->setText(recipient->GetName());
        Item<QLineEdit>(kPhone)->setText(recipient->GetPhone());
        Item<QLineEdit>(kEmail)->setText(recipient->GetEmail());
        // A status that is not among the offered types selects the first entry, and an empty list
        // selects nothing (-1). With the first entry selected, OK stores that type unless the user
        // picks another.
        const int entry = type->findData(int{recipient->GetStatus()});
        type->setCurrentIndex(entry >= 0 ? entry : (type->count() > 0 ? 0 : -1));
    }
    for (int id : {kNameLabel, kTypeLabel, kPhoneLabel, kEmailLabel, kName, kPhone, kEmail, kType})
        GetDlgItem(id)->setEnabled(true);
    // Comes after the loop above, which has just enabled the phone field along with the rest.
    GetDlgItem(kPhone)->setEnabled(phoneAllowed != 0);
    return CIhmDlgHelp::OnInitDialog();
}

bool CIhmDlgDestinataire::ValidateControls()
{
    // Reached when no type was offered: the list is then empty and has no current entry.
    if (Item<QComboBox>(kType)->currentIndex() < 0) {
        Refuse(kTextNoType);
        return false;
    }
    // A space is refused anywhere in the name, at its ends as well.
    if (Item<QLineEdit>(kName)->text().contains(u' ')) {
        Refuse(kTextNameSpace);
        GetDlgItem(kName)->setFocus();
        return false;
    }
    return true;
}

void CIhmDlgDestinataire::OnOK()
{
    // The flag is up only while ValidateControls runs, and it is lowered before the result is
    // looked at, so a refusal does not leave it set.
    m_validating = true;
    const bool valid = ValidateControls();
    m_validating = false;
    if (!valid)
        return;
    // With no recipient to write to, the dialog still closes with OK, and m_stored = 0 reports
    // that nothing was kept.
    if (!recipient) {
        m_stored = 0;
        EndDialog(k52::ui::kIdOk);
        return;
    }
    const QString name = Item<QLineEdit>(kName)->text();
    // The directory is searched only if the name differs by more than case. Otherwise the
    // recipient could be found under its own name: changing "bob" to "Bob" skips the search, while
    // "bob" to "alice" is refused if "alice" exists.
    if (m_directory && name.compare(recipient->GetName(), Qt::CaseInsensitive) != 0 && m_directory->FindByName(name)) {
        Refuse(kTextDuplicate);
        GetDlgItem(kName)->setFocus();
        return;
    }
    QString phone = Item<QLineEdit>(kPhone)->text();
    QString email = Item<QLineEdit>(kEmail)->text();
    // The last check before the first setter, so a refused entry leaves the recipient wholly
    // unchanged and the dialog open.
    const int check = CBaseDestinataire::CheckFields(name, phone, email, false, true);
    if (check != CBaseDestinataire::kFieldsValid) {
        m_stored = 0;
        // Only kEmailInvalid leads to the email field; every other failure puts the focus on the
        // name.
        GetDlgItem(check == CBaseDestinataire::kEmailInvalid ? kEmail : kName)->setFocus();
        return;
    }
    recipient->SetName(name.trimmed());
    recipient->SetPhone(phone);
    recipient->SetEmail(email);
    const QVariant status = Item<QComboBox>(kType)->currentData();
    // The status is kept when the list is disabled or has no current entry, as currentData is then
    // an invalid QVariant.
    if (GetDlgItem(kType)->isEnabled() && status.isValid())
        recipient->SetStatus(static_cast<std::uint8_t>(status.toInt()));
    m_stored = 1;
    EndDialog(k52::ui::kIdOk);
}
