/*
 * Keeps the list of macros and fills it from the wizards on the macro tab. BuildFromWizards reads
 * each wizard's body, adds one description for every macro found there, and leaves the wizard with
 * its inner types and block count; ListWizardTypes does only the wizard part, for one key. The
 * list owns its descriptions, searches them in the order they were added, and has one shared
 * cursor behind GetFirst and GetNext.
 */
#include "fct/FctMacroList.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"

#include <algorithm>
#include <functional>

CFctMacroList::~CFctMacroList() = default;

CFctMacroList& CFctMacroList::Instance()
{
    static CFctMacroList list;
    return list;
}

// Duplicate keys are accepted: the searches return the first one added, and Remove erases one
// entry per call.
void CFctMacroList::Add(std::uint16_t key, const QString& identifier, const QString& name)
{
    auto description = std::make_unique<CFctMacroDescription>();
    description->key = key;
    description->identifier = identifier;
    description->name = name;
    m_descriptions.push_back(std::move(description));
}

void CFctMacroList::Remove(std::uint16_t key)
{
    const auto it = std::ranges::find_if(m_descriptions, [key](const auto& d) { return d->key == key; });
    if (it != m_descriptions.end())
        m_descriptions.erase(it);
}

// The pointer stays owned by the list and ends with Remove or BuildFromWizards. Add may move the
// unique_ptrs but not the descriptions they hold.
CFctMacroDescription* CFctMacroList::FindByKey(std::uint16_t key) const
{
    for (const auto& description : m_descriptions) {
        if (description->key == key)
            return description.get();
    }
    return nullptr;
}

// 0 stands for an unknown identifier, so only HasName can tell it from a macro stored with key 0.
std::uint16_t CFctMacroList::FindKeyByName(const QString& identifier) const
{
    for (const auto& description : m_descriptions) {
        if (description->identifier == identifier)
            return description->key;
    }
    return 0;
}

// Gives the identifier, not the description's `name` field; an unknown key gives an empty string.
QString CFctMacroList::GetName(std::uint16_t key) const
{
    const CFctMacroDescription* description = FindByKey(key);
    return description ? description->identifier : QString();
}

bool CFctMacroList::HasName(const QString& identifier) const
{
    return std::ranges::any_of(m_descriptions, [&](const auto& d) { return d->identifier == identifier; });
}

// Restarts the one cursor, so a nested walk over the same list disturbs the outer one.
CFctMacroDescription* CFctMacroList::GetFirst()
{
    m_position = 0;
    return GetNext();
}

CFctMacroDescription* CFctMacroList::GetNext()
{
    if (m_position >= m_descriptions.size())
        return nullptr;
    return m_descriptions[m_position++].get();
}

namespace {

// Reads the wizard's body: the wizard lists the block types that its macros
// use (a package names the plug-in blocks among them) and keeps the count
// of its block graphics; `found` is told each macro's definition.
void ReadWizardBody(CFctWizardMacro& wizard, CFctWizardMacro::BodyReader reader,
                    const std::function<void(const CFctMacroDef*, int)>& found)
{
    CFctWizardBody body;
    body.Take(wizard.LoadMacroData(reader));
    const int count = static_cast<int>(body.Graphics().size());
    for (CBaseObjet* graphic : body.Graphics()) {
        auto* macro = dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic));
        if (!macro)
            continue;
        for (std::uint16_t type : macro->GetInnerTypes())
            wizard.AddType(type);
        // Called before Dispose, while the body still holds its graphics; a body with two macros
        // gives two calls with the same count.
        if (found)
            found(macro->GetMacroDef(), count);
    }
    body.Dispose();
    wizard.SetBlockCount(count);
}

// The active document is busy and plug-in slots are not counted while
// bodies are read: they are read, not placed.
class BodyReading {
public:
    // The result of SetBusy is kept as the earlier state and put back by the destructor, so nested
    // use preserves an outer busy state.
    BodyReading() : m_document(GetActiveProjetDoc()), m_wasBusy(m_document && m_document->SetBusy(true)) {}
    ~BodyReading()
    {
        if (m_document)
            m_document->SetBusy(m_wasBusy);
    }
    BodyReading(const BodyReading&) = delete;
    BodyReading& operator=(const BodyReading&) = delete;

private:
    IFctDocument* m_document;
    bool m_wasBusy;
    InhibSlotCounting m_noSlots;
};

}  // namespace

void CFctMacroList::BuildFromWizards()
{
    m_descriptions.clear();
    BodyReading reading;

    CBaseGestObjet wizards;
    if (const auto* macroTab = GetDevBarreFonctions().FindOngletByType(CDevBarreFonctionsOnglet::kMacros))
        CFctGestModele::Instance().CollectWizardsOfTab(wizards, macroTab->id);

    for (CBaseObjet* element : wizards.Elements()) {
        auto* wizard = dynamic_cast<CFctWizardMacro*>(element);
        if (!wizard || wizard->GetWizardId() == kTimerWizardId)
            continue;
        const auto found = [&](const CFctMacroDef* definition, int count) {
            // A macro without a definition still gets an entry, with empty texts, so the wizard's
            // key can be found.
            Add(wizard->GetWizardId(), definition ? definition->GetIdentifier() : QString(),
                definition ? definition->GetMacroName() : QString());
            // Add appends, so back() is the entry just made.
            m_descriptions.back()->blockCount = count;
        };
        ReadWizardBody(*wizard, CFctWizardMacro::BodyReader::kWorkshop, found);
    }
    wizards.RemoveAll();
}

void CFctMacroList::ListWizardTypes(std::uint16_t key)
{
    auto* wizard = dynamic_cast<CFctWizardMacro*>(CFctGestWizard::Instance().FindById(key));
    if (!wizard)
        return;
    BodyReading reading;
    ReadWizardBody(*wizard, CFctWizardMacro::BodyReader::kLibraryEntry, {});
}

bool CFctMacroException::GetErrorMessage(QString& text) const
{
    // Another kind leaves the caller's text unchanged, and the result is still true.
    if (kind == kEmptyBody)
        text = LoadResString(kTextMacroEmptyBody);
    else if (kind == kCannotCreateFolder)
        text = LoadResString(kTextMacroNoFolder);
    return true;
}
