// The check of an extracted package: its identity, the plug-in blocks it
// needs, and its comparison with a macro of the same identifier already in
// the library. Every refusal is told in a box headed by 41761.
#include "package/MacroPackage.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "package/MacroPackagePaths.h"

#include <QFileInfo>

#include <set>

namespace k52::package {

namespace {

constexpr std::uint32_t kTextImportImpossible = 41761;  // "Importation de la macro %s impossible."
constexpr std::uint32_t kTextNewerWorkshop = 41762;
constexpr std::uint32_t kTextBlockMissing = 41763;
constexpr std::uint32_t kTextLibraryVersion = 41764;
constexpr std::uint32_t kTextLibraryRelease = 41765;
constexpr std::uint32_t kTextModelIncompatible = 41766;
constexpr std::uint32_t kTextModelMaybeIncompatible = 41767;
constexpr std::uint32_t kTextReplaceQuestion = 41768;
constexpr std::uint32_t kTextOtherRange = 41769;
constexpr std::uint32_t kTextImportCancelled = 41770;
constexpr std::uint32_t kTextIdenticalMacro = 41771;
constexpr std::uint32_t kTextSimilarMacro = 41772;
constexpr std::uint32_t kTextOtherIcon = 41773;
constexpr std::uint32_t kTextOtherComment = 41774;
constexpr std::uint32_t kTextOtherTitle = 41776;
constexpr std::uint32_t kTextOtherComposition = 41777;
constexpr std::uint32_t kTextOtherHelpFile = 41787;
constexpr std::uint32_t kTextMacroPresent = 36717;
// Previous-generation packages number their block types as that range's files.
constexpr std::uint8_t kPreviousRangeFamily = 3;

QString Text(std::uint32_t number, std::initializer_list<QString> args)
{
    return FormatText(LoadResString(number), args);
}

QString Number(int value) { return QString::number(value); }

// The macro block of a wizard's first block graphic, or null.
CFctMacro* MacroOf(CBaseObjet* graphic) { return dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic)); }

// The library finds its macros by identifier, case ignored.
bool SameIdentifier(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether the body's block is the macro of that identifier.
bool IsMacroOf(CBaseObjet* graphic, const QString& identifier)
{
    const CFctMacro* macro = MacroOf(graphic);
    const CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    return definition && SameIdentifier(definition->GetIdentifier(), identifier);
}

}  // namespace

QString MacroPackage::Header() const { return Text(kTextImportImpossible, {m_identity.identifier}); }

void MacroPackage::ShowCheckError(const QString& text) { MessageBoxText(text, kBaseMbOk | kBaseMbIconError); }

bool MacroPackage::ReadCheckedIdentity(CIdentiteMacro& identity)
{
    const QString path = m_tempFolder + u'/' + QLatin1String(kIdentityFileName);
    const QFileInfo info(path);
    // The identity names the library folder the package lands in: only
    // "K7Wizard" and its own valid identifier may do so.
    const bool sound = info.isFile() && !info.isSymLink() && identity.ReadVersion(path) == kIdentityVersion &&
                       identity.ReadFile(path) && IsValidMacroIdentifier(identity.identifier) &&
                       identity.identifier == StripLineBreaks(identity.identifier) &&
                       identity.folderName == GetWizardFolderName(identity.identifier);
    if (sound)
        return true;
    // A damaged identity is told with the identifier still unknown.
    identity.Reset();
    ShowCheckError(Header() + u'\n' + Text(kTextFileAccessError, {path}));
    return false;
}

int MacroPackage::CheckPluginBlocks(const CIdentiteMacro& identity)
{
    QString errors;
    std::set<std::uint16_t> checked;
    for (const CIdentiteFonctionMetier& block : identity.blocks) {
        const std::uint16_t type = identity.range == kRangePrevious
                                       ? CFctGestFonction::ConvertFileType(kPreviousRangeFamily, block.type)
                                       : block.type;
        if (!checked.insert(type).second)
            continue;
        const QString name = block.modelName;
        const QString typeText = Number(type);
        const std::optional<PluginBlockVersion> installed = m_host.FindPluginBlock(type);
        if (!installed) {
            errors += Text(kTextBlockMissing, {name, typeText}) + u'\n';
            continue;
        }
        const std::initializer_list<QString> model{name, typeText, Number(block.modelMajor),
                                                   Number(block.modelMinor), Number(block.modelBuild)};
        if (installed->modelMajor != block.modelMajor)
            errors += Text(kTextModelIncompatible, model) + u'\n';
        else if (installed->modelMinor < block.modelMinor)
            MessageBoxText(Text(kTextModelMaybeIncompatible, model), kBaseMbOk | kBaseMbIconWarning);
        const std::initializer_list<QString> library{name, typeText, Number(block.libraryVersion),
                                                     Number(block.libraryIndex)};
        if (installed->libraryVersion != block.libraryVersion)
            errors += Text(kTextLibraryVersion, library) + u'\n';
        else if (installed->libraryIndex < block.libraryIndex)
            MessageBoxText(Text(kTextLibraryRelease, library), kBaseMbOk | kBaseMbIconWarning);
    }
    if (errors.isEmpty())
        return kCheckNew;
    ShowCheckError(Header() + QStringLiteral("\n\n") + errors);
    return kCheckBlocksMissing;
}

int MacroPackage::CompareWithLibrary(const CIdentiteMacro& identity)
{
    CFctWizardMacro* existing = CFctGestWizard::Instance().FindByName(identity.identifier);
    if (!existing)
        return kCheckNew;

    // The package as a wizard of its own, never listed in the catalogue.
    CFctWizardMacro candidate;
    candidate.LoadFromFolder(m_tempFolder);
    const QString oldFolder = existing->GetFolder();
    const QString newFolder = candidate.GetFolder();
    QString firstLine = Text(kTextMacroPresent, {identity.identifier});
    QString lines;
    bool different = false;

    const QString icon = QStringLiteral("icone.bmp");
    if (CompareFiles(FindWizardFile(oldFolder, icon), FindWizardFile(newFolder, icon)) == FileComparison::kDifferent) {
        lines += Text(kTextOtherIcon, {}) + u'\n';
        different = true;
    }
    QString oldTitle;
    QString newTitle;
    existing->GetTitle(oldTitle);
    candidate.GetTitle(newTitle);
    if (oldTitle != newTitle) {
        lines += Text(kTextOtherTitle, {}) + u'\n';
        different = true;
    }
    if (CompareFiles(existing->GetBodyFile(), candidate.GetBodyFile()) == FileComparison::kDifferent) {
        different = true;
        m_host.BeginBodyComparison();
        CBaseObjet* oldGraphic = existing->CreateBlock();
        CBaseObjet* newGraphic = candidate.CreateBlock();
        CFctMacro* oldMacro = MacroOf(oldGraphic);
        CFctMacro* newMacro = MacroOf(newGraphic);
        bool definitionsEqual = true;
        if (oldMacro && newMacro && oldMacro->GetMacroDef() && newMacro->GetMacroDef()) {
            if (oldMacro->GetCommentText() != newMacro->GetCommentText())
                lines += Text(kTextOtherComment, {}) + u'\n';
            definitionsEqual = oldMacro->GetMacroDef()->Compare(*newMacro->GetMacroDef(), true);
            if (!definitionsEqual)
                lines += Text(kTextOtherComposition, {}) + u'\n';
        }
        // Bodies whose bytes differ but whose macros compare equal, or that
        // could not be read, are still told as different.
        if (definitionsEqual)
            firstLine = Text(kTextSimilarMacro, {identity.identifier});
        if (oldGraphic)
            DisposeBlockGraphic(oldGraphic);
        if (newGraphic)
            DisposeBlockGraphic(newGraphic);
        m_host.EndBodyComparison();
    }
    // The help sheet alone never makes a macro different.
    const QString sheet = identity.identifier + QStringLiteral(".pdf");
    bool oldHasSheet = false;
    bool newHasSheet = false;
    const QString oldSheet = FindWizardFile(oldFolder, sheet, &oldHasSheet);
    const QString newSheet = FindWizardFile(newFolder, sheet, &newHasSheet);
    if (oldHasSheet != newHasSheet ||
        (oldHasSheet && CompareFiles(oldSheet, newSheet) != FileComparison::kEqual))
        lines += Text(kTextOtherHelpFile, {}) + u'\n';

    const QString text = firstLine + u'\n' + lines;
    if (!different) {
        MessageBoxText(Text(kTextIdenticalMacro, {identity.identifier}) + u'\n' + Text(kTextImportCancelled, {}),
                       kBaseMbOk | kBaseMbIconInformation);
        return kCheckIdentical;
    }
    if (MessageBoxText(text + Text(kTextReplaceQuestion, {}), kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes)
        return kCheckFailed;
    m_replaced = existing->GetWizardId();
    return kCheckReplace;
}

int MacroPackage::CheckPackage()
{
    m_identity.Reset();
    if (!ReadCheckedIdentity(m_identity))
        return kCheckFailed;
    if (m_identity.range != kRangeCurrent && m_identity.range != kRangePrevious) {
        ShowCheckError(Header() + QStringLiteral("\n\n") + Text(kTextOtherRange, {}));
        return kCheckFailed;
    }
    if (m_identity.range == kRangeCurrent &&
        (m_identity.workshopMajor > kWorkshopMajor ||
         (m_identity.workshopMajor == kWorkshopMajor && m_identity.workshopMinor > kWorkshopMinor))) {
        QString format = LoadResString(kTextNewerWorkshop);
        format.replace(QStringLiteral("%02d"), QStringLiteral("%s"));
        ShowCheckError(Header() + QStringLiteral("\n\n") +
                       FormatText(format, {Number(m_identity.workshopMajor), Number(m_identity.workshopMinor),
                                           QString::asprintf("%02u", m_identity.workshopBuild)}));
        return kCheckFailed;
    }
    if (const int blocks = CheckPluginBlocks(m_identity); blocks != kCheckNew)
        return blocks;
    if (!CheckBody(m_identity.identifier))
        return kCheckFailed;
    return CompareWithLibrary(m_identity);
}

// A body the workshop cannot read would be refused later at every program
// made or opened, with nothing to say which macro: it is refused here, with
// the macro's name and its file. So is a body or a text naming another
// macro: the library would hold a second entry of that macro, which it
// could no longer tell from the first.
bool MacroPackage::CheckBody(const QString& identifier)
{
    CFctWizardMacro candidate;
    candidate.LoadFromFolder(m_tempFolder);
    QString textIdentifier;
    const bool textsAgree = !candidate.GetIdentifier(textIdentifier) || SameIdentifier(textIdentifier, identifier);
    m_host.BeginBodyComparison();
    CBaseObjet* graphic = nullptr;
    {
        const CBaseQuietMessages quiet;
        graphic = candidate.CreateBlock();
    }
    const bool sound = textsAgree && IsMacroOf(graphic, identifier);
    if (graphic)
        DisposeBlockGraphic(graphic);
    m_host.EndBodyComparison();
    if (!sound)
        ShowCheckError(Header() + u'\n' + Text(kTextFileAccessError, {QFileInfo(candidate.GetBodyFile()).fileName()}));
    return sound;
}

}  // namespace k52::package
