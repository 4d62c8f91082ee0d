/*
 * Manages the user's own tabs, a fixed number of them, and stores them in a binary stream. Save
 * and ReadOnglets must agree on the field order; Load wraps the reading and falls back to default
 * tabs on failure. After loading, AssignOngletsToModels passes the stored layout on to the palette
 * and the wizard catalogue, and RemoveMissingWizards drops buttons whose wizard is gone. Wizard
 * buttons are matched by name throughout, since their numbers can change between runs.
 */
#include "dev/DevBarrePersonnalisee.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevRecordStream.h"
#include "platform/MessageBox.h"

namespace {

constexpr std::uint32_t kTextTabName = 36603;
constexpr std::uint32_t kTextTabTooltip = 36604;
constexpr std::uint32_t kTextInvalidContext = 36716;
constexpr qsizetype kMaxName = 8;
constexpr qsizetype kMaxTooltip = 64;
// A stored button takes at least its kind, its number and an empty string.
constexpr std::uint64_t kMinButtonBytes = 4 + 4 + 3;

// Accepts 0 and 1 only. The caller passes the failure code, so the exception tells which flag was
// bad.
std::int32_t ReadFlag(CBaseBuffer& stream, int failure)
{
    const std::uint32_t value = k52::dev::ReadDword(stream);
    if (value > 1)
        throw CDevBarrePersonnaliseeException(failure);
    return static_cast<std::int32_t>(value);
}

QString ReadText(CBaseBuffer& stream)
{
    QString text;
    // The second test also rejects a string whose reading ran past the end of the stream.
    if (!stream.ReadString(text) || stream.HasReadPastEnd())
        ThrowBaseException(CBaseException::kUnexpectedData);
    return text;
}

}  // namespace

CDevBarrePersonnalisee& GetDevBarrePersonnalisee()
{
    static CDevBarrePersonnalisee bar;
    return bar;
}

// IDs count from kFirstId while the visible numbers count from 1: the first tab has the ID
// kFirstId and a name and tooltip built with "1". ReadOnglets derives IDs the same way.
void CDevBarrePersonnalisee::CreateDefaultOnglets()
{
    for (int i = 0; i < kTabCount; ++i) {
        auto tab = std::make_unique<Onglet>();
        tab->id = kFirstId + i;
        tab->type = Onglet::kUser;
        tab->renamable = 1;
        tab->name = FormatText(LoadResString(kTextTabName), {QString::number(i + 1)});
        tab->tooltip = FormatText(LoadResString(kTextTabTooltip), {QString::number(i + 1)});
        AddOnglet(std::move(tab));
    }
}

// The third flag goes before the first one, and ReadOnglets relies on that order. ID and type are
// not written, because reading restores them from the tab's position.
void CDevBarrePersonnalisee::Save(CBaseBuffer& stream) const
{
    stream.WriteDword(static_cast<std::uint32_t>(Onglets().size()));
    for (const auto& tab : Onglets()) {
        stream.WriteDword(static_cast<std::uint32_t>(tab->thirdFlag));
        stream.WriteDword(static_cast<std::uint32_t>(tab->firstFlag));
        stream.WriteDword(static_cast<std::uint32_t>(tab->renamable));
        stream.WriteString(tab->name);
        stream.WriteString(tab->tooltip);
        stream.WriteDword(static_cast<std::uint32_t>(tab->Boutons().size()));
        for (const auto& button : tab->Boutons()) {
            stream.WriteDword(static_cast<std::uint32_t>(button->kind));
            stream.WriteDword(static_cast<std::uint32_t>(button->number));
            stream.WriteString(button->wizardName);
        }
    }
}

// Invalid content shows a message, whereas other standard exceptions stay silent. Either way the
// bar ends up with the default tabs and the result is false, so the bar is usable after a failure
// too.
bool CDevBarrePersonnalisee::Load(CBaseBuffer& stream)
{
    try {
        ReadOnglets(stream);
        return true;
    } catch (const CDevBarrePersonnaliseeException&) {
        k52::platform::AppMessageBox(LoadResString(kTextInvalidContext),
                                     k52::platform::kMbOk | k52::platform::kMbIconStop);
    } catch (const std::exception&) {
        // A short or unreadable stream: the defaults, silently.
    }
    // Tabs read before the failure are already in the bar. Without this step, an error in the
    // third tab would leave two stored tabs in front of the defaults.
    DeleteAllOnglets();
    CreateDefaultOnglets();
    return false;
}

void CDevBarrePersonnalisee::ReadOnglets(CBaseBuffer& stream)
{
    // The count is fixed, so a stream with fewer or more tabs is rejected before any is read.
    if (k52::dev::ReadDword(stream) != kTabCount)
        throw CDevBarrePersonnaliseeException(CDevBarrePersonnaliseeException::kTabCount);
    for (int i = 0; i < kTabCount; ++i) {
        auto tab = std::make_unique<Onglet>();
        tab->thirdFlag = ReadFlag(stream, CDevBarrePersonnaliseeException::kThirdFlag);
        tab->firstFlag = ReadFlag(stream, CDevBarrePersonnaliseeException::kFirstFlag);
        tab->renamable = ReadFlag(stream, CDevBarrePersonnaliseeException::kRenamableFlag);
        tab->name = ReadText(stream);
        if (tab->name.isEmpty() || tab->name.size() > kMaxName)
            throw CDevBarrePersonnaliseeException(CDevBarrePersonnaliseeException::kNameLength);
        tab->tooltip = ReadText(stream);
        if (tab->tooltip.size() > kMaxTooltip)
            throw CDevBarrePersonnaliseeException(CDevBarrePersonnaliseeException::kTooltipLength);
        // The minimum size is a 64-bit constant, so multiplying even the largest 32-bit count does
        // not wrap. A count of 3 requires 33 remaining bytes.
        const std::uint32_t count = k52::dev::ReadDword(stream);
        // A count the rest of the stream cannot hold fails before any button is read.
        stream.RequireBytes(count * kMinButtonBytes);
        for (std::uint32_t b = 0; b < count; ++b) {
            const std::uint32_t kind = k52::dev::ReadDword(stream);
            // The value is compared unsigned, so a stored -1 appears as 4294967295 and is rejected
            // as well.
            if (kind > Onglet::Bouton::kWizard)
                throw CDevBarrePersonnaliseeException(CDevBarrePersonnaliseeException::kButtonKind);
            const auto number = static_cast<std::int32_t>(k52::dev::ReadDword(stream));
            tab->AddBouton(std::make_unique<Onglet::Bouton>(number, static_cast<std::int32_t>(kind), ReadText(stream)));
        }
        tab->id = kFirstId + i;
        tab->type = Onglet::kUser;
        AddOnglet(std::move(tab));
    }
}

// Does its work once per bar. The flag is set before the palette and catalogue are looked up, so
// both must be registered before the first call; a later one returns at once.
void CDevBarrePersonnalisee::AssignOngletsToModels()
{
    if (modelsAssigned)
        return;
    modelsAssigned = 1;
    // Every tab that kept a button shows it again, not only the first one.
    if (IDevModelPalette* palette = GetDevModelPalette()) {
        for (int i = 0; i < palette->GetModelCount(); ++i) {
            const std::int32_t type = palette->GetModelType(i);
            // A model's type is looked up under both function kinds, and a model can be assigned
            // to several tabs.
            for (const auto& tab : Onglets())
                if (tab->HasBouton(type, Onglet::Bouton::kFunction) || tab->HasBouton(type, Onglet::Bouton::kFunctionModel))
                    palette->AssignModelToTab(i, tab->id);
        }
    }
    if (IDevWizardCatalogue* wizards = GetDevWizardCatalogue()) {
        for (int i = 0; i < wizards->GetWizardCount(); ++i) {
            const QString name = wizards->GetWizardName(i);
            for (const auto& tab : Onglets())
                if (RenumberWizardBoutons(*tab, name, wizards->GetWizardNumber(i)))
                    wizards->AssignWizardToTab(i, tab->id);
        }
    }
}

// Updates all buttons with this name, hence no early exit. The result tells the caller whether the
// wizard belongs on this tab.
bool CDevBarrePersonnalisee::RenumberWizardBoutons(Onglet& tab, const QString& name, std::int32_t number)
{
    // A wizard's number follows the order in which the library's folders
    // were read, which may differ from the run that stored the button; its
    // name does not.
    bool found = false;
    for (const auto& button : tab.Boutons()) {
        if (button->kind == Onglet::Bouton::kWizard && button->wizardName == name) {
            button->number = number;
            found = true;
        }
    }
    return found;
}

void CDevBarrePersonnalisee::RemoveMissingWizards()
{
    // Without the catalogue nothing tells which wizards exist.
    IDevWizardCatalogue* wizards = GetDevWizardCatalogue();
    if (!wizards)
        return;
    QStringList existing;
    for (int i = 0; i < wizards->GetWizardCount(); ++i)
        existing.append(wizards->GetWizardName(i));
    for (const auto& tab : Onglets()) {
        // Names are gathered first because erasing during the loop would invalidate its iterators.
        // The list holds one entry per button, which matters because RemoveWizardBouton erases one
        // match per call: a missing wizard stored twice is listed and removed twice.
        QStringList missing;
        for (const auto& button : tab->Boutons()) {
            if (button->kind == Onglet::Bouton::kWizard && !existing.contains(button->wizardName))
                missing.append(button->wizardName);
        }
        for (const QString& name : missing)
            tab->RemoveWizardBouton(name, Onglet::Bouton::kWizard);
    }
}
