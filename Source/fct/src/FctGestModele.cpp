/*
 * Keeps the palette of model blocks and wizards from which the function bars are filled. Build
 * walks the buttons of the bar's tabs, creates a block or wizard for them with the tab as owner,
 * adds the plug-in types, takes over the wizards of the CFctGestWizard catalogue and makes three
 * template blocks. The bars then read models and wizards by index, and the update methods mark and
 * thin out lists handed to them. The plug-in source is a shared pointer that has to be set before
 * Build for plug-ins to appear. Wizards sit both in the catalogue and in the palette's own list,
 * so deleting one must take it out of both.
 */
#include "fct/FctGestModele.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestWizard.h"
#include "fct/FctModeFonc.h"
#include "fct/FctWizard.h"
#include "platform/IniFile.h"
#include "FctPaletteRules.h"
#include "platform/Path.h"
#include "shell/ProgramFolders.h"

#include <QFileInfo>
#include <QStringList>

#include <optional>

#include <algorithm>
#include <vector>

namespace {

// Stays null until SetFctPluginLibraries is called and is not deleted here. With null, no type
// counts as a hidden plug-in and Build skips its plug-in part.
IFctPluginLibraries* g_pluginLibraries = nullptr;

using Onglet = CDevBarreFonctionsOnglet;

// The tab of that id, of the standard bar or of the user's.
CBaseObjet* FindTabById(std::int32_t tabId)
{
    // The standard bar is asked first, so its tab wins should both bars know the id.
    if (CBaseObjet* tab = GetDevBarreFonctions().FindOnglet(tabId))
        return tab;
    return GetDevBarrePersonnalisee().FindOnglet(tabId);
}

// The bar tab of that id; the first special tab for 0.
CBaseObjet* FindTab(std::int32_t tabId)
{
    if (tabId == 0)
        return GetDevBarreFonctions().FindOngletByType(Onglet::kSpecial);
    return FindTabById(tabId);
}

// Index of the library record of a plug-in type, -1 when none.
int FindLibraryOfType(std::uint16_t type)
{
    if (!g_pluginLibraries)
        return -1;
    for (int i = 0; i < g_pluginLibraries->GetLibraryCount(); ++i) {
        if (g_pluginLibraries->GetLibraryType(i) == type)
            return i;
    }
    return -1;
}

bool IsHiddenPlugin(std::uint16_t type)
{
    const int index = FindLibraryOfType(type);
    // An index of 0 or more proves that the pointer is set, so it can be used without another
    // test. A type without a library record is not hidden.
    return index >= 0 && !g_pluginLibraries->IsLibraryVisible(index);
}

bool IsAllowedByConfiguration(std::uint16_t type, IFctDocument* document)
{
    const CDevVexa* controller = document ? document->GetControllerDescription() : nullptr;
    // A missing document or a block list of another class leaves the pointers null, and they are
    // passed on as null to the rule check.
    auto* list = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    return IsTypeAllowedByController(type, controller, list ? list->GetProgramTable() : nullptr);
}

const CBaseGestObjet* UsageRecords(IFctDocument* document)
{
    return document ? document->GetModeFonc() : nullptr;
}

}  // namespace

void SetFctPluginLibraries(IFctPluginLibraries* libraries)
{
    g_pluginLibraries = libraries;
}

IFctPluginLibraries* GetFctPluginLibraries()
{
    return g_pluginLibraries;
}

QString UserPluginVisibilityFile()
{
    return GetUserDataFolder() + QStringLiteral("FMVis.ini");
}

// Looks for the type in the user's file first, then in the one beside the executable, so a user's
// entry overrides the installed one. The key is the type in five digits, 42 becoming 00042. VIDE
// comes back when neither file has the key.
QString PluginVisibilityValue(std::uint16_t type)
{
    const std::u16string key = QString::asprintf("%05u", unsigned(type)).toStdU16String();
    // A value no file can hold tells a missing key.
    static constexpr std::u16string_view kAbsent = u"\x01";
    const auto read = [&](const std::optional<std::filesystem::path>& file) -> std::optional<QString> {
        // A missing file gives the same result as a missing key, which lets the lookup go on to
        // the next source.
        if (!file)
            return std::nullopt;
        const std::u16string value = k52::platform::ReadProfileString(*file, u"FM", key, kAbsent);
        if (value == kAbsent)
            return std::nullopt;
        return QString::fromStdU16String(value);
    };
    const QString user = UserPluginVisibilityFile();
    const std::optional<std::filesystem::path> userFile =
        QFileInfo::exists(user) ? std::optional<std::filesystem::path>(user.toStdString()) : std::nullopt;
    if (const std::optional<QString> value = read(userFile))
        return *value;
    if (const std::optional<QString> value = read(k52::platform::FindInFolder(GetExeDirectory().toStdString(), "FMVis.ini")))
        return *value;
    return QStringLiteral("VIDE");
}

bool IsPluginFunctionVisible(std::uint16_t type)
{
    const QString value = PluginVisibilityValue(type);
    // Only the exact texts FALSE and 0 hide a function. VIDE, the result for an absent key,
    // therefore leaves it visible.
    return value != QStringLiteral("FALSE") && value != QStringLiteral("0");
}

QString GetWizardSortName(const CFctBaseWizard& wizard)
{
    // The name stays empty for a wizard that is not a macro, such as the timer.
    QString name;
    if (const auto* macro = dynamic_cast<const CFctWizardMacro*>(&wizard))
        macro->GetIdentifier(name);
    return name;
}

// --- Palette -----------------------------------------------------------------------

CFctGestModele::CFctGestModele() = default;

CFctGestModele::~CFctGestModele()
{
    // The registrations are undone only if they still point to this palette, so that another
    // object registered since then stays in place.
    if (GetDevModelPalette() == this)
        SetDevModelPalette(nullptr);
    if (GetDevWizardCatalogue() == this)
        SetDevWizardCatalogue(nullptr);
    Clear();
}

CFctGestModele& CFctGestModele::Instance()
{
    static CFctGestModele palette;
    return palette;
}

int CFctGestModele::Build()
{
    // The bars read the palette's models and wizards through these.
    SetDevModelPalette(this);
    SetDevWizardCatalogue(this);
    CDevBarreFonctions& bar = GetDevBarreFonctions();
    // Tabs are walked before the plug-ins are added, so blocks for the bar's buttons come first in
    // the index order that ModelAt uses. Buttons of other kinds create nothing.
    for (const auto& tab : bar.Onglets()) {
        for (const auto& button : tab->Boutons()) {
            if (button->kind == Onglet::Bouton::kFunction)
                CreateModelBlock(static_cast<std::uint16_t>(button->number), tab->id);
            else if (button->kind == Onglet::Bouton::kWizard)
                GetOrCreateWizard(static_cast<std::uint16_t>(button->number), tab->id);
        }
    }

    if (g_pluginLibraries) {
        for (int i = 0; i < g_pluginLibraries->GetLibraryCount(); ++i) {
            const std::uint16_t type = g_pluginLibraries->GetLibraryType(i);
            if (CFctBase* block = CreateFonction(type)) {
                // A tab id of 0 places the block on the first special tab, through FindTab. Unlike
                // CreateModelBlock, this path does not call LoadModel, so the block is listed
                // without that check.
                block->AddOwner(FindTab(bar.FindOngletOfFunction(Onglet::Bouton::kFunctionModel, type)));
                AddFonction(block);
            }
            // Runs for each library, even when no block could be created for its type.
            // IsHiddenPlugin later reads this flag when the palette lists are updated.
            g_pluginLibraries->SetLibraryVisible(i, IsPluginFunctionVisible(type));
        }
    }

    QStringList uncategorised;
    bar.FillModelTab(uncategorised);
    if (!uncategorised.isEmpty()) {
        QString text = LoadResString(kTextUncategorisedPlugins);
        QStringList lines;
        for (const QString& name : uncategorised)
            lines.append(u'\t' + name);
        MessageBoxText(text + lines.join(u'\n'), kBaseMbOk | kBaseMbIconInformation);
    }

    SyncWizards();
    // The main frame filled the macro tab when it was made, before the
    // palette listed the library's macros: it lists them now, or the macros
    // saved in an earlier run would be missing from it.
    bar.FillMacroTab();

    int result = 1;
    auto makeTemplate = [&result](std::unique_ptr<CFctBase>& slot, auto* created) {
        // Templates that exist already are kept, so another Build neither creates nor loads them
        // again, and the result stays 1 when all three are present.
        if (slot)
            return;
        slot.reset(created);
        result = slot->LoadModel();
    };
    if (!m_templateBit)
        makeTemplate(m_templateBit, new CFctStandardFBD<0xFB80>);
    if (!m_templateWord)
        makeTemplate(m_templateWord, new CFctStandardFBD<0xFB81>);
    if (!m_templateLong)
        makeTemplate(m_templateLong, new CFctStandardFBD<0xFB82>);
    return result;
}

void CFctGestModele::Clear()
{
    // The pointers are copied before RemoveAll empties the list, since they are still needed to
    // delete the blocks. Each block is detached from its list and gives up its model before it is
    // deleted. Wizards are not touched here; ClearWizardList handles them.
    const std::vector<CFctBase*> blocks = BlocksOf(*this);
    RemoveAll();
    for (CFctBase* block : blocks) {
        block->SetGestFonction(nullptr);
        block->FreeModel();
        delete block;
    }
    for (std::unique_ptr<CFctBase>* slot : {&m_templateBit, &m_templateWord, &m_templateLong}) {
        if (*slot) {
            (*slot)->FreeModel();
            slot->reset();
        }
    }
}

void CFctGestModele::ClearWizardList()
{
    // Copied first because RemoveAll empties the list that is being read.
    std::vector<CBaseObjet*> wizards(m_wizards.Elements().begin(), m_wizards.Elements().end());
    m_wizards.RemoveAll();
    for (CBaseObjet* wizard : wizards) {
        // The catalogue holds the same pointer, so it must let go of it before the delete or it
        // would keep a dangling entry.
        CFctGestWizard::Instance().Remove(wizard);
        delete wizard;
    }
}

CFctBase* CFctGestModele::CreateModelBlock(std::uint16_t type, std::int32_t tabId)
{
    CFctBase* block = CreateFonction(type);
    if (!block)
        return nullptr;
    block->AddOwner(FindTab(tabId));
    // The block joins the palette only once its model has loaded. On failure it is not in the list
    // yet, so it can simply be deleted and the caller gets null, as for a type that CreateFonction
    // cannot make.
    if (!block->LoadModel()) {
        delete block;
        return nullptr;
    }
    AddFonction(block);
    return block;
}

CFctBaseWizard* CFctGestModele::FindWizard(std::uint16_t id) const
{
    for (CBaseObjet* element : m_wizards.Elements()) {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
        if (wizard && wizard->GetWizardId() == id)
            return wizard;
    }
    return nullptr;
}

// Returns the wizard already listed, otherwise creates one only for the timer id. Other unknown
// ids give null: macros reach the palette from the catalogue through SyncWizards.
CFctBaseWizard* CFctGestModele::GetOrCreateWizard(std::uint16_t id, std::int32_t tabId)
{
    if (CFctBaseWizard* wizard = FindWizard(id))
        return wizard;
    if (id != kTimerWizardId)
        return nullptr;
    CBaseObjet* tab = FindTab(tabId);
    auto* timer = new CFctWizardTimer(tab);
    // The timer is entered in the catalogue as well as in the palette, which is why the removal
    // methods deal with both.
    CFctGestWizard::Instance().Add(timer);
    timer->AddOwner(tab);
    m_wizards.Add(timer);
    return timer;
}

void CFctGestModele::SyncWizards()
{
    for (CBaseObjet* wizard : CFctGestWizard::Instance().Elements()) {
        // The test for presence makes repeated calls harmless: wizards such as the timer, which is
        // already in both lists, are not added twice.
        if (!m_wizards.Find(wizard))
            m_wizards.Add(wizard);
    }
}

void CFctGestModele::RemoveWizard(CFctBaseWizard* wizard)
{
    // Only a wizard that was in the palette's list is deleted; null or an unlisted one is left
    // alone. After a successful call the caller's pointer is no longer valid.
    if (!wizard || !m_wizards.Remove(wizard))
        return;
    CFctGestWizard::Instance().Remove(wizard);
    delete wizard;
}

void CFctGestModele::CollectWizardsOfTab(CBaseGestObjet& out, std::int32_t tabId) const
{
    const CBaseObjet* tab = FindTabById(tabId);
    for (CBaseObjet* element : m_wizards.Elements()) {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
        // A wizard already in the output is skipped, so collecting again into the same list makes
        // no duplicates. An unknown tab yields nothing.
        if (!wizard || !tab || !wizard->HasOwner(tab) || out.Find(wizard))
            continue;
        out.Add(wizard);
        // The timer has no sort name, so it stays where it was added and is also passed over as a
        // reference point for the macros.
        if (wizard->GetWizardId() == kTimerWizardId)
            continue;
        const QString key = GetWizardSortName(*wizard).toUpper();
        for (CBaseObjet* other : out.Elements()) {
            auto* placed = dynamic_cast<CFctBaseWizard*>(other);
            if (placed == wizard || !placed || placed->GetWizardId() == kTimerWizardId)
                continue;
            // Insertion sort on uppercase names: with ALPHA and GAMMA listed, beta goes before
            // GAMMA. A wizard with no greater name after it stays where it was added, so equal
            // names keep their order of arrival.
            if (QString::compare(GetWizardSortName(*placed).toUpper(), key, Qt::CaseSensitive) > 0) {
                out.MoveBefore(wizard, placed);
                // Leaving at once matters, because the move has just changed the list this loop is
                // walking over.
                break;
            }
        }
    }
}

CFctBase* CFctGestModele::GetTemplateBlock(std::uint16_t type) const
{
    switch (type) {
    case 0xFB80:
        return m_templateBit.get();
    case 0xFB81:
        return m_templateWord.get();
    case 0xFB82:
        return m_templateLong.get();
    default:
        return nullptr;
    }
}

void CFctGestModele::UpdatePaletteStates(CBaseGestObjet& list, IFctDocument* document)
{
    std::vector<CBaseObjet*> removal;
    for (CFctBase* block : BlocksOf(list)) {
        // The flags are reset first, so that marks from an earlier document or configuration do
        // not linger on blocks that are allowed now.
        block->SetForbidden(false);
        block->SetObsolete(false);
        block->SetRemoved(0);
        block->SetOffered(1);
        const std::uint16_t type = block->GetType();
        const CFctInfo* usage = FindFctInfo(UsageRecords(document), type);
        // A forbidden or obsolete usage state only marks the block, which stays in the list.
        // Removal needs one of the three tests below: refusal by the configuration, a mode flag
        // other than 1, or a hidden plug-in. Of these, only the configuration also sets the
        // forbidden and removed marks.
        if (usage && usage->GetState() == kUsageForbidden)
            block->SetForbidden(true);
        else if (usage && usage->GetState() == kUsageObsolete)
            block->SetObsolete(true);
        bool remove = false;
        if (!IsAllowedByConfiguration(type, document)) {
            block->SetForbidden(true);
            block->SetRemoved(1);
            remove = true;
        }
        if (usage && usage->GetModeFlag() != 1)
            remove = true;
        if (block->GetFamily() == kFamilyPlugin && IsHiddenPlugin(type))
            remove = true;
        if (remove)
            removal.push_back(block);
    }
    for (CBaseObjet* block : removal)
        list.Remove(block);
}

void CFctGestModele::UpdateWizardStates(CBaseGestObjet& list, IFctDocument* document)
{
    // Removal waits until the loop is over, because taking elements out would change the list
    // while it is being walked.
    std::vector<CBaseObjet*> removal;
    for (CBaseObjet* element : list.Elements()) {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
        if (!wizard)
            continue;
        wizard->SetOffered(true);
        // The first state starts as true for a wizard without types, and one forbidden type also
        // sets it. The second state means that at least one type is obsolete. A wizard with one
        // forbidden and one obsolete type has both and still stays listed.
        wizard->SetFirstState(wizard->GetTypes().empty());
        wizard->SetSecondState(false);
        wizard->SetThirdState(false);
        bool remove = false;
        for (std::uint16_t type : wizard->GetTypes()) {
            const CFctInfo* usage = FindFctInfo(UsageRecords(document), type);
            if (usage && usage->GetState() == kUsageForbidden)
                wizard->SetFirstState(true);
            else if (usage && usage->GetState() == kUsageObsolete)
                wizard->SetSecondState(true);
            // One type with a mode flag other than 1, or from a hidden plug-in, is enough to drop
            // the whole wizard.
            if ((usage && usage->GetModeFlag() != 1) || IsHiddenPlugin(type)) {
                wizard->SetThirdState(true);
                remove = true;
            }
        }
        if (remove)
            removal.push_back(wizard);
    }
    for (CBaseObjet* wizard : removal)
        list.Remove(wizard);
}

// --- What the bars see -------------------------------------------------------------

CFctBase* CFctGestModele::ModelAt(int index) const
{
    int i = 0;
    for (CBaseObjet* element : Elements()) {
        // The index counts every element, including one that is not a block, which then gives
        // null. A negative index or one past the end also gives null, and the accessors built on
        // this turn null into 0, an empty name or false.
        if (i++ == index)
            return dynamic_cast<CFctBase*>(element);
    }
    return nullptr;
}

CFctBaseWizard* CFctGestModele::WizardAt(int index) const
{
    int i = 0;
    for (CBaseObjet* element : m_wizards.Elements()) {
        if (i++ == index)
            return dynamic_cast<CFctBaseWizard*>(element);
    }
    return nullptr;
}

int CFctGestModele::GetModelCount() const
{
    return GetCount();
}

std::uint16_t CFctGestModele::GetModelType(int index) const
{
    const CFctBase* block = ModelAt(index);
    return block ? block->GetType() : 0;
}

QString CFctGestModele::GetModelName(int index) const
{
    CFctBase* block = ModelAt(index);
    return block ? block->GetName() : QString();
}

bool CFctGestModele::ModelBelongsToTab(int index, std::int32_t tabId) const
{
    const CFctBase* block = ModelAt(index);
    // The id is looked up directly, so 0 does not stand for the special tab here as it does in
    // FindTab.
    const CBaseObjet* tab = FindTabById(tabId);
    return block && tab && block->HasOwner(tab);
}

void CFctGestModele::AssignModelToTab(int index, std::int32_t tabId)
{
    if (CFctBase* block = ModelAt(index))
        block->AddOwner(FindTabById(tabId));
}

int CFctGestModele::GetWizardCount() const
{
    return m_wizards.GetCount();
}

std::int32_t CFctGestModele::GetWizardNumber(int index) const
{
    const CFctBaseWizard* wizard = WizardAt(index);
    return wizard ? wizard->GetWizardId() : 0;
}

QString CFctGestModele::GetWizardName(int index) const
{
    const CFctBaseWizard* wizard = WizardAt(index);
    // Gives the identifier that CollectWizardsOfTab sorts by, in its original case, and an empty
    // name for the timer.
    return wizard ? GetWizardSortName(*wizard) : QString();
}

bool CFctGestModele::WizardLiesOnTab(int index, std::int32_t tabId) const
{
    const CFctBaseWizard* wizard = WizardAt(index);
    const CBaseObjet* tab = FindTabById(tabId);
    return wizard && tab && wizard->HasOwner(tab);
}

void CFctGestModele::AssignWizardToTab(int index, std::int32_t tabId)
{
    if (CFctBaseWizard* wizard = WizardAt(index))
        wizard->AddOwner(FindTabById(tabId));
}
