/*
 * Runs the communication sheet and stores its result in two stages. Run fills the pages, shows the
 * sheet and, after OK, writes the pages kept in the configuration table. The e-mail, FTP and
 * datalog pages belong to the daughter-board image, so the sheet is kept in m_pending until
 * StoreBoardSettings writes them. The communication variant decides which pages take part, and
 * loading and storing must agree on it.
 */
#include "config/CommunicationConfiguration.h"

#include <cstring>

#include "base/ProgCarteFille.h"
#include "config/IhmDlgConfigCommCible.h"
#include "doc/DocCommands.h"
#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"

namespace {

// What of the image the pages can change.
struct BoardState {
    // The zones are held by value, so the snapshot stays as it was while the pages write into the
    // image.
    RecipientZone recipients;
    MessageZone messages;
    SettingsZone settings;
    std::int32_t toFile;
    std::int32_t periodic;
    std::uint8_t sender;
};

BoardState StateOf(const CProgCarteFille& image)
{
    return {image.Recipients(), image.Messages(), image.Settings(), image.datalogToFile, image.datalogPeriodic,
            image.GetSmtpRecipient()};
}

bool Differs(const BoardState& a, const BoardState& b)
{
    // The zones are compared as raw bytes, so a change in any byte counts, even one behind a
    // text's terminator.
    return std::memcmp(&a.recipients, &b.recipients, sizeof a.recipients) != 0 ||
           std::memcmp(&a.messages, &b.messages, sizeof a.messages) != 0 ||
           std::memcmp(&a.settings, &b.settings, sizeof a.settings) != 0 || a.toFile != b.toFile ||
           a.periodic != b.periodic || a.sender != b.sender;
}

}  // namespace

bool IsGprsCommVariant(int variant)
{
    return variant == 1 || variant == 2;
}

bool IsEthernetCommVariant(int variant)
{
    return variant == 3 || variant == 4;
}

void LoadCommunicationPages(CIhmDlgConfigCommCible& dialog, CommPageContext& source, int variant)
{
    const bool gprs = IsGprsCommVariant(variant);
    const bool ethernet = IsEthernetCommVariant(variant);
    // Modbus is loaded for every variant; one outside 1 to 4 gets no other page.
    dialog.SetModbusSettings(source);
    if (gprs)
        dialog.SetGprsSettings(source);
    if (gprs || ethernet) {
        dialog.SetSmtpSettings(source);
        dialog.SetFtpSettings(source);
        dialog.SetDatalogSettings(source);
    }
    if (ethernet) {
        dialog.SetModbusIpSettings(source);
        dialog.SetEthernetSettings(source);
    }
}

// Leaves out the e-mail, FTP and datalog pages, which StoreBoardSettings writes into the image.
void StoreCommunicationTable(CIhmDlgConfigCommCible& dialog, CommPageContext& target, int variant)
{
    dialog.GetModbusSettings(target);
    if (IsGprsCommVariant(variant))
        dialog.GetGprsSettings(target);
    if (IsEthernetCommVariant(variant)) {
        dialog.GetModbusIpSettings(target);
        dialog.GetEthernetSettings(target);
    }
}

CommunicationConfiguration::CommunicationConfiguration() = default;
CommunicationConfiguration::~CommunicationConfiguration() = default;

bool CommunicationConfiguration::Run(CIhmProjetDoc& document, DocCommTarget& data)
{
    // Drops a sheet left from an earlier run, so that after a Cancel StoreBoardSettings cannot
    // store its old values.
    m_pending.reset();
    auto dialog = std::make_unique<CIhmDlgConfigCommCible>(GetMainFrame());
    CommPageContext context{&data, &document};
    LoadCommunicationPages(*dialog, context, data.commVariant);
    dialog->CreateSheet(document.GetController());
    if (dialog->DoModal() != k52::ui::kIdOk)
        return false;
    StoreCommunicationTable(*dialog, context, data.commVariant);
    // Only these variants loaded the board pages. For others the sheet ends here and
    // StoreBoardSettings returns false.
    if (IsGprsCommVariant(data.commVariant) || IsEthernetCommVariant(data.commVariant))
        m_pending = std::move(dialog);
    return true;
}

bool CommunicationConfiguration::StoreBoardSettings(CIhmProjetDoc& document)
{
    // Taking the sheet out of m_pending makes the store happen once: a second call finds none and
    // returns false. It is given up even when the document has no image.
    std::unique_ptr<CIhmDlgConfigCommCible> dialog = std::move(m_pending);
    CProgCarteFille* image = document.GetCarteFille();
    if (!dialog || !image)
        return false;
    const BoardState before = StateOf(*image);
    // There is no table at this stage, so the three pages called below must work from the document
    // alone.
    CommPageContext context{nullptr, &document};
    dialog->GetSmtpSettings(context);
    dialog->GetFtpSettings(context);
    dialog->GetDatalogSettings(context);
    // True only when the image really differs, so an OK that changed nothing reports no change.
    return Differs(before, StateOf(*image));
}
