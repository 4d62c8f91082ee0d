// The program properties command: the sheet starts from the document's
// values; on OK a change of any of them is one undo step.
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "platform/CodePage1252Qt.h"

#include <cstring>

namespace {

constexpr std::uint32_t kUndoProperties = 39020;
constexpr std::uint32_t kTextCycleChanged = 36170;
constexpr std::uint8_t kLabelModeText = 1;
constexpr std::uint8_t kPanelRestricted = 1;
constexpr int kExtensionPlaces[] = {2, 3};

QString StoredLabel(const ProgramTableHeader& header)
{
    const char* text = header.LabelText;
    // A label that fills the field has no terminating zero, so the search stops at the field's
    // size and the whole field is then decoded.
    const auto* end = static_cast<const char*>(std::memchr(text, 0, sizeof header.LabelText));
    return k52::platform::DecodeCp1252(
        QByteArrayView(text, end ? end - text : static_cast<qsizetype>(sizeof header.LabelText)));
}

// Chooses the settings page from the extension's reference. The analog test comes first and
// ignores the place; the Ethernet and Modbus tests have one version for place 2 and another for
// place 3. A reference that none of them knows gets the generic page.
DocExtensionPage PageOf(const CDevExtension& extension, int place)
{
    const QString reference = extension.GetReference();
    if (IsAnalogExtension(reference))
        return DocExtensionPage::kAnalog;
    if (place == 2 ? IsEthernetExtensionAt2(reference) : IsEthernetExtensionAt3(reference))
        return DocExtensionPage::kEthernet;
    if (place == 2 ? IsModbusExtensionAt2(reference) : IsModbusExtensionAt3(reference))
        return DocExtensionPage::kModbus;
    return DocExtensionPage::kGeneric;
}

// The label of mode 1: its first 18 characters, padded with spaces.
void StoreLabel(ProgramTableHeader& header, const DocProperties& data)
{
    header.LabelMode = data.labelMode;
    // In other modes the text already in the header stays as it was.
    if (data.labelMode != kLabelModeText)
        return;
    QByteArray bytes = k52::platform::EncodeCp1252(data.label).left(sizeof header.LabelText);
    // Cutting to the field's size and then padding makes the array exactly as long as the field,
    // which the copy below relies on.
    bytes = bytes.leftJustified(sizeof header.LabelText, ' ');
    std::memcpy(header.LabelText, bytes.constData(), sizeof header.LabelText);
}

}  // namespace

// Gathers the sheet's values from the header, the document's own members, the controller and the
// history. Without a program table the defaults of DocProperties come back, and without a
// controller the cycle limits and extension pages stay at theirs.
DocProperties CIhmProjetDoc::CollectProperties()
{
    DocProperties data;
    const ProgramTable* table = GetProgramTable();
    if (!table)
        return data;
    const ProgramTableHeader& header = table->Header;
    data.title = GetProjectName();
    data.author = GetAuthor();
    data.version = header.VersProj;
    data.release = header.RelProj;
    data.comment = m_comment;
    // OnProperties passes the password through the same function when it writes it back, so the
    // round trip relies on a second pass undoing the first.
    data.macroPassword = ScrambleProgramPassword(header.PwdMacro);
    data.cycle = header.Cycle;
    data.watchdog = header.Chien_gde_on;
    data.pwmFrequency = header.PwmFreq;
    data.filter = header.Filter;
    data.compileOption = m_compileOption;
    data.videoInverse = header.VideoInv;
    data.energySaving = header.EcoEnergie;
    data.summerTime = m_summerTime;
    data.dateFormat = header.FmtDate;
    // Only the low four bits count: 0x21 reads as restricted, 0x02 does not.
    data.panelRestricted = (header.LockIHM & 0x0F) == kPanelRestricted;
    data.label = StoredLabel(header);
    data.labelMode = header.LabelMode;
    if (m_controller) {
        data.maxCycle = m_controller->Record().Temps.RatioMaxCycle;
        data.defaultCycle = m_controller->Record().Temps.RatioDefCycle;
        for (int place : kExtensionPlaces) {
            // An empty place adds no page, so each page carries its place number for finding the
            // extension again on OK.
            if (const CDevExtension* extension = m_controller->FindExtensionAt(place))
                data.extensions.push_back({place, PageOf(*extension, place), extension->GetCommSettings()});
        }
    }
    for (CBasePos position = m_histo.GetHeadPosition(); position;) {
        // GetNext also moves position on, so the loop advances even when an entry is not a
        // CBaseHisto and is skipped.
        if (const auto* entry = dynamic_cast<const CBaseHisto*>(m_histo.GetNext(position)))
            data.history.push_back(entry->GetTexts());
    }
    return data;
}

// Works in edition mode only. The sheet edits data while current keeps the starting values, so the
// comparison after OK tells whether an undo step is needed at all. A cancelled sheet changes
// nothing.
void CIhmProjetDoc::OnProperties(std::uint32_t command)
{
    ProgramTable* table = GetProgramTable();
    IDocCommandHost* host = GetDocCommandHost();
    if (m_mode != kDocModeEdition || !table || !host)
        return;
    const DocProperties current = CollectProperties();
    DocProperties data = current;
    const DocPropertiesPage first = command == kDocCmdPropertiesConfig ? DocPropertiesPage::kConfig
                                    : command == kDocCmdPropertiesDate ? DocPropertiesPage::kDate
                                                                        : DocPropertiesPage::kGeneral;
    if (!host->RunProperties(*this, data, first))
        return;

    ProgramTableHeader& header = table->Header;
    if (!data.SameSettings(current)) {
        // Opened before the first write to the header, so that the step covers every change up to
        // EndUndoStep.
        const int position = BeginUndoStep(kUndoProperties);
        if (data.cycle != current.cycle && m_programType == kDocProgramFbd)
            MessageBoxId(kTextCycleChanged, kBaseMbOk | kBaseMbIconInformation);
        // Title and author may fill their fields to the last byte, as no terminator is asked for.
        WriteHeaderText(reinterpret_cast<std::uint8_t*>(header.NomProj), sizeof header.NomProj, data.title, false);
        WriteHeaderText(reinterpret_cast<std::uint8_t*>(header.NomProg), sizeof header.NomProg, data.author, false);
        header.VersProj = data.version;
        header.RelProj = data.release;
        m_comment = data.comment;
        header.PwdMacro = ScrambleProgramPassword(data.macroPassword);
        header.Cycle = data.cycle;
        header.Chien_gde_on = data.watchdog;
        header.PwmFreq = data.pwmFrequency;
        header.Filter = data.filter;
        m_compileOption = data.compileOption;
        header.VideoInv = data.videoInverse;
        header.EcoEnergie = data.energySaving;
        header.LockIHM = data.panelRestricted ? kPanelRestricted : 0;
        SetDateFormat(data.dateFormat);
        // Summer time is taken over only when the controller has a hardware clock; otherwise the
        // document keeps its value.
        if (m_controller && m_controller->hardClock)
            m_summerTime = data.summerTime;
        for (const DocProperties::Extension& page : data.extensions) {
            // The extension is looked up again by its place; a page whose place is now empty is
            // passed over.
            CDevExtension* extension = m_controller ? m_controller->FindExtensionAt(page.place) : nullptr;
            if (extension)
                extension->SetCommSettings(page.settings.data());
        }
        UpdateTitle();
        // Comes after the loop above, once the extensions hold their new settings.
        FillProgramTableFromController(false);
        // The list is rebuilt from the texts in data.history and its entries are numbered anew
        // from 1, whatever numbers they had before.
        m_histo.DeleteAll();
        std::uint16_t index = 0;
        for (const CBaseHisto::Texts& texts : data.history)
            m_histo.Add(new CBaseHisto(++index, texts));
        EndUndoStep(position, false);
    }

    // The label is kept on every OK; a label changed alone still has to be
    // saved.
    const std::uint8_t oldMode = header.LabelMode;
    char oldLabel[sizeof header.LabelText];
    // Taken before StoreLabel overwrites the field, to compare afterwards. The comparison covers
    // every byte, so in text mode a stored "ABC" ended by a zero counts as changed once it is
    // padded with spaces, though it reads the same; on the next OK the padded label compares
    // equal.
    std::memcpy(oldLabel, header.LabelText, sizeof oldLabel);
    StoreLabel(header, data);
    if (oldMode != header.LabelMode || std::memcmp(oldLabel, header.LabelText, sizeof oldLabel) != 0)
        SetModifiedFlag();
}
