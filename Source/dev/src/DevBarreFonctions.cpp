/*
 * Builds the standard function bar from a text catalogue and fills two of its tabs at run time.
 * Load leads to ParseFile, which reads the header, then the tabs and their buttons, then checks
 * the whole bar for consistency. Problems in the content collect as texts in m_warnings instead of
 * stopping the program, and an empty list means success. FillMacroTab and FillModelTab later add
 * buttons from the wizard catalogue and the model palette, so they need the tabs to be loaded
 * first.
 */
#include "dev/DevBarreFonctions.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogueFile.h"
#include "shell/ProgramFolders.h"

#include <map>
#include <set>

namespace {

// Warning texts.
constexpr std::uint32_t kTextSyntax = 36701;
constexpr std::uint32_t kTextIdTwice = 36702;
constexpr std::uint32_t kTextIdRange = 36703;
constexpr std::uint32_t kTextNameTwice = 36704;
constexpr std::uint32_t kTextNameLength = 36705;
constexpr std::uint32_t kTextTabType = 36706;
constexpr std::uint32_t kTextButtonKind = 36707;
constexpr std::uint32_t kTextNoSpecial = 36708;
constexpr std::uint32_t kTextNoMacro = 36709;
constexpr std::uint32_t kTextSpecialTwice = 36710;
constexpr std::uint32_t kTextMacroTwice = 36711;
constexpr std::uint32_t kTextButtonTwice = 36712;
constexpr std::uint32_t kTextMacroButtons = 36714;
constexpr std::uint32_t kTextTooltipLength = 36715;

// Warnings are 8-bit texts of at most 512 characters.
constexpr qsizetype kMaxWarning = 511;

// The match is exact and case-sensitive. An unknown word gives a code of its own, which lets
// ReadOnglets warn and read on.
std::int32_t ParseTabType(const QString& word)
{
    if (word == u"STD")
        return CDevBarreFonctionsOnglet::kStandard;
    if (word == u"FCT_M")
        return CDevBarreFonctionsOnglet::kFunctionModels;
    if (word == u"SPE")
        return CDevBarreFonctionsOnglet::kSpecial;
    if (word == u"MAC")
        return CDevBarreFonctionsOnglet::kMacros;
    return CDevBarreFonctionsOnglet::kUnknownType;
}

std::int32_t ParseButtonKind(const QString& word)
{
    if (word == u"FCT")
        return CDevBarreFonctionsOngletBouton::kFunction;
    if (word == u"FCT_M")
        return CDevBarreFonctionsOngletBouton::kFunctionModel;
    if (word == u"WZD")
        return CDevBarreFonctionsOngletBouton::kWizard;
    return CDevBarreFonctionsOngletBouton::kUnknownKind;
}

// The decimal integer at the start of a token (sign and leading digits), 0 without one.
std::int32_t LeadingInteger(const QString& token)
{
    // Examples: "-12abc" gives -12, "abc" gives 0. Clamping after each digit keeps the 64-bit
    // value from overflowing on long input, so "99999999999" ends as 2147483647.
    qsizetype i = 0;
    const bool negative = i < token.size() && token[i] == u'-';
    if (i < token.size() && (token[i] == u'-' || token[i] == u'+'))
        ++i;
    std::int64_t value = 0;
    for (; i < token.size() && token[i] >= u'0' && token[i] <= u'9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (token[i].unicode() - u'0'), INT32_MAX);
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Lets a name or tooltip contain blanks although it is read as a single token: "Mes_blocs" becomes
// "Mes blocs".
QString Blanks(QString text)
{
    return text.replace(u'_', u' ');
}

}  // namespace

CDevBarreFonctions::CDevBarreFonctions() : CBaseGestObjet(true) {}

CDevBarreFonctions& GetDevBarreFonctions()
{
    // Built on the first call; later callers share the same bar with its tabs and warnings.
    static CDevBarreFonctions bar;
    return bar;
}

void CDevBarreFonctions::AddWarning(std::uint32_t textNumber, std::initializer_list<QString> args)
{
    m_warnings.append(FormatText(LoadResString(textNumber), args).left(kMaxWarning));
}

bool CDevBarreFonctions::Load(const QString& givenPath)
{
    // An empty path selects the standard catalogue file in the catalogue folder.
    const QString path = givenPath.isEmpty() ? GetCatalogueFolder() + QLatin1StringView(kCatalogueFile) : givenPath;
    return k52::dev::RunCatalogueLoad(*this, path, [&] { return ParseFile(path); });
}

// Returns true only if neither reading nor checking left a warning. A wrong major version throws
// before the warnings and tabs are cleared here.
bool CDevBarreFonctions::ParseFile(const QString& path)
{
    // Declared before the file is opened so that it lives until the method returns, after
    // CloseFile.
    k52::dev::DevFileRemover copy;
    if (!k52::dev::OpenCatalogueCopy(*this, path, copy))
        return false;
    ReadHeader(&versionMajor, &versionMinor);
    if (versionMajor != 0)
        ThrowIncompatibleCatalogue();
    m_warnings.clear();
    DeleteAllOnglets();
    bool read = true;
    try {
        ReadOnglets();
    } catch (const CBaseCatalogException&) {
        // The counter is raised by one for the message: a counter of 11 is reported as 12. Tabs
        // completed before the error stay in the bar.
        AddWarning(kTextSyntax, {QString::number(GetLineCounter() + 1)});
        read = false;
    }
    // Skipped after a syntax error, since a catalogue cut short would also be blamed for tabs that
    // simply were not reached.
    if (read)
        CheckOnglets();
    CloseFile();
    return m_warnings.isEmpty();
}

// The keywords must come in a fixed order: ID, TYPE, NOM, BULLE for a tab, then TYPE, NUMGEN for
// each button. A wrong line start throws and ends the reading, while an unknown type or kind only
// adds a warning and the element is kept with its unknown code.
void CDevBarreFonctions::ReadOnglets()
{
    ExpectLine(QStringLiteral("CATALOGUE_DES_ONGLETS_STANDARDS"));
    QString first;
    bool more = false;
    while (NextListLine(QStringLiteral("FIN_CATALOGUE_DES_ONGLETS_STANDARDS"), first, more)) {
        if (first != u"ONGLET" || !more)
            ThrowUnexpectedString(first, QStringLiteral("ONGLET"), GetTokenCounter());
        auto tab = std::make_unique<Onglet>();
        ExpectKeyword(QStringLiteral("ID"), true);
        tab->id = LeadingInteger(NextToken(true));
        ExpectKeyword(QStringLiteral("TYPE"), true);
        const QString type = NextToken(true);
        tab->type = ParseTabType(type);
        if (tab->type == Onglet::kUnknownType)
            AddWarning(kTextTabType, {type});
        ExpectKeyword(QStringLiteral("NOM"), true);
        tab->name = Blanks(NextToken(true));
        ExpectKeyword(QStringLiteral("BULLE"), true);
        tab->tooltip = Blanks(NextToken(false, false));

        while (NextListLine(QStringLiteral("FIN_ONGLET"), first, more)) {
            if (first != u"BOUTON" || !more)
                ThrowUnexpectedString(first, QStringLiteral("BOUTON"), GetTokenCounter());
            ExpectKeyword(QStringLiteral("TYPE"), true);
            const QString kind = NextToken(true);
            const std::int32_t kindCode = ParseButtonKind(kind);
            if (kindCode == Onglet::Bouton::kUnknownKind)
                AddWarning(kTextButtonKind, {kind});
            ExpectKeyword(QStringLiteral("NUMGEN"), true);
            const std::int32_t number = LeadingInteger(NextToken(false));
            tab->AddBouton(std::make_unique<Onglet::Bouton>(number, kindCode));
        }
        // The tab joins the bar only after its end line. If a button line throws, the local
        // unique_ptr destroys the unfinished tab.
        AddOnglet(std::move(tab));
    }
}

// Compares the warning count before and after, so the result covers these checks alone and not
// warnings left by ReadOnglets. Nothing is corrected or removed: tabs that break a rule stay in
// the bar.
bool CDevBarreFonctions::CheckOnglets()
{
    const qsizetype before = m_warnings.size();
    const auto& tabs = Onglets();
    std::set<std::int32_t> ids;
    std::set<QString> names;
    for (const auto& tab : tabs) {
        if (tab->id < 0 || tab->id > kMaxId)
            AddWarning(kTextIdRange, {QString::number(tab->id), QStringLiteral("0"), QString::number(kMaxId)});
        // Insertion fails from the second occurrence on, so three tabs with the ID 5 give two
        // warnings.
        if (!ids.insert(tab->id).second)
            AddWarning(kTextIdTwice, {QString::number(tab->id)});
        if (!names.insert(tab->name).second)
            AddWarning(kTextNameTwice, {tab->name});
        if (tab->name.isEmpty() || tab->name.size() > kMaxName)
            AddWarning(kTextNameLength, {tab->name, QStringLiteral("1"), QString::number(kMaxName)});
        if (tab->tooltip.isEmpty() || tab->tooltip.size() > kMaxTooltip)
            AddWarning(kTextTooltipLength, {tab->tooltip, QStringLiteral("1"), QString::number(kMaxTooltip)});
        if (tab->type == Onglet::kMacros && !tab->Boutons().empty())
            AddWarning(kTextMacroButtons, {});
    }
    // A function (number and kind) on two tabs is reported once per number.
    std::map<std::pair<std::int32_t, std::int32_t>, std::set<const Onglet*>> tabsOfButton;
    // Collects the tabs holding each button as a set, so the same button twice on one tab still
    // counts as one holder.
    for (const auto& tab : tabs) {
        for (const auto& button : tab->Boutons())
            tabsOfButton[{button->number, button->kind}].insert(tab.get());
    }
    std::set<std::int32_t> reported;
    for (const auto& [key, holders] : tabsOfButton) {
        // The size test must come first: it keeps a number from being marked as reported while its
        // button sits on one tab only. If number 12 is on one tab as one kind and on two tabs as
        // another, the second kind still triggers the warning.
        if (holders.size() > 1 && reported.insert(key.first).second)
            AddWarning(kTextButtonTwice, {QString::number(key.first)});
    }
    const auto count = [&](std::int32_t type) {
        return std::count_if(tabs.begin(), tabs.end(), [type](const auto& tab) { return tab->type == type; });
    };
    // Exactly one special tab and one macro tab are expected, because FindOngletByType returns
    // just the first of a type and the fill methods work on that one.
    const auto special = count(Onglet::kSpecial);
    if (special != 1)
        AddWarning(special == 0 ? kTextNoSpecial : kTextSpecialTwice, {});
    const auto macros = count(Onglet::kMacros);
    if (macros != 1)
        AddWarning(macros == 0 ? kTextNoMacro : kTextMacroTwice, {});
    return m_warnings.size() == before;
}

// Searches the tabs in bar order. A function that no tab lists is attributed to the special tab,
// and the result is 0 if that tab does not exist either.
std::int32_t CDevBarreFonctions::FindOngletOfFunction(std::int32_t kind, std::int32_t number) const
{
    for (const auto& tab : Onglets()) {
        if (tab->HasBouton(number, kind))
            return tab->id;
    }
    const Onglet* special = FindOngletByType(Onglet::kSpecial);
    return special ? special->id : 0;
}

// Rebuilds the tab from nothing, so repeated calls do not pile up buttons. The clearing precedes
// the catalogue test: without a catalogue the tab ends up empty.
void CDevBarreFonctions::FillMacroTab()
{
    Onglet* macros = FindOngletByType(Onglet::kMacros);
    if (!macros)
        return;
    macros->DeleteAllBoutons();
    IDevWizardCatalogue* wizards = GetDevWizardCatalogue();
    if (!wizards)
        return;
    constexpr std::int32_t kTimerWizard = 1;
    for (int i = 0; i < wizards->GetWizardCount(); ++i) {
        const std::int32_t number = wizards->GetWizardNumber(i);
        // The wizard numbered 1 is passed over before the assignment, so it gets neither a button
        // nor a place on this tab.
        if (number == kTimerWizard)
            continue;
        if (!wizards->WizardLiesOnTab(i, macros->id))
            wizards->AssignWizardToTab(i, macros->id);
        macros->AddBouton(std::make_unique<Onglet::Bouton>(number, Onglet::Bouton::kWizard));
    }
}

// Unlike FillMacroTab, this keeps existing buttons and adds what is lacking, so a second call with
// an unchanged palette adds nothing. The list receives only models added now, in the form "Name
// (205)".
void CDevBarreFonctions::FillModelTab(QStringList& added)
{
    Onglet* special = FindOngletByType(Onglet::kSpecial);
    IDevModelPalette* palette = GetDevModelPalette();
    if (!special || !palette)
        return;
    for (int i = 0; i < palette->GetModelCount(); ++i) {
        const std::int32_t type = palette->GetModelType(i);
        // Buttons are identified by model type, so two models of the same type share the one
        // created for the first.
        if (!palette->ModelBelongsToTab(i, special->id) || special->HasBouton(type, Onglet::Bouton::kFunctionModel))
            continue;
        special->AddBouton(std::make_unique<Onglet::Bouton>(type, Onglet::Bouton::kFunctionModel));
        added.append(FormatText(QStringLiteral("%s (%d)"), {palette->GetModelName(i), QString::number(type)}));
    }
}
