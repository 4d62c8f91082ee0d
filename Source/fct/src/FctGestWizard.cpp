/*
 * Keeps the single catalogue of wizards and fills it from the library folders. LoadAll goes
 * through the folders and hands each matching one to LoadWizard, which checks the needed files,
 * picks a free id, loads the macro and moves it to its place by title. Problems go through Report,
 * which shows them at once or, while holding is on, collects them until ShowHeldReports. The
 * lookups by id and name walk the same list, and so does the search for a free id.
 */
#include "fct/FctGestWizard.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"

#include <QDir>

#include <memory>
#include <utility>
#include <vector>

CFctGestWizard::CFctGestWizard() : CBaseGestObjet(false) {}

CFctGestWizard::~CFctGestWizard()
{
    RemoveAll();
}

CFctGestWizard& CFctGestWizard::Instance()
{
    static CFctGestWizard catalogue;
    return catalogue;
}

void CFctGestWizard::LoadAll()
{
    const QDir root(GetWizardLibraryRoot());
    // Sorted by folder name, so ids are handed out in a repeatable order. A folder that fails to
    // load does not stop the rest.
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        if (name.startsWith(QStringLiteral("K7Wizard"), Qt::CaseInsensitive))
            LoadWizard(root.filePath(name));
    }
}

std::uint16_t CFctGestWizard::LoadWizard(const QString& folder)
{
    const QString language = QString::number(GetWizardLanguageIndex());
    bool hasPicture = false;
    bool hasBody = false;
    bool hasTexts = false;
    const QString picture = FindWizardFile(folder, QStringLiteral("icone.bmp"), &hasPicture);
    const QString body = FindWizardFile(folder, QStringLiteral("data.dat"), &hasBody);
    // A body file for the current language is accepted when data.dat is absent. Only the flag is
    // updated, so a report still names the path looked up for data.dat.
    if (!hasBody)
        FindWizardFile(folder, QStringLiteral("data_%1.dat").arg(language), &hasBody);
    const QString texts = FindWizardFile(folder, QStringLiteral("text_%1.ini").arg(language), &hasTexts);

    const std::pair<bool, QString> checks[] = {{hasPicture, picture}, {hasBody, body}, {hasTexts, texts}};
    QStringList missing;
    for (const auto& [present, path] : checks) {
        if (!present)
            missing << FormatText(LoadResString(kTextFileMissing), {path});
    }
    // All missing files are gathered into one message, and nothing has been created or numbered by
    // then.
    if (!missing.isEmpty()) {
        Report(missing.join(u'\n'));
        return 0;
    }

    // The id counts as taken only once the wizard is in the list, so a failed load leaves it free
    // for the next folder.
    const std::uint16_t id = NextFreeId();
    if (id == 0) {
        Report(LoadResString(kTextTooManyWizards));
        return 0;
    }
    auto wizard = std::make_unique<CFctWizardMacro>(id);
    if (!wizard->LoadFromFolder(folder)) {
        Report(LoadResString(kTextWizardInitError));
        return 0;
    }
    // Until this point the unique_ptr deletes the wizard on an early return; from here on the
    // catalogue's list holds the plain pointer.
    CFctWizardMacro* added = wizard.release();
    Add(added);
    MoveToTitlePlace(added);
    return id;
}

void CFctGestWizard::Report(const QString& text)
{
    if (!m_holding) {
        MessageBoxText(text, kBaseMbOk);
        return;
    }
    // A text already held is not stored twice, so the same problem met repeatedly is shown once.
    if (!m_held.contains(text))
        m_held << text;
}

void CFctGestWizard::ShowHeldReports()
{
    m_holding = false;
    // Holding is ended and the list emptied before the first box, so a report made meanwhile is
    // shown directly and cannot alter the list being looped over.
    const QStringList held = std::exchange(m_held, {});
    for (const QString& text : held)
        MessageBoxText(text, kBaseMbOk);
}

void CFctGestWizard::MoveToTitlePlace(CFctWizardMacro* wizard)
{
    QString title;
    wizard->GetTitle(title);
    const QString key = title.toUpper();
    for (CBaseObjet* element : Elements()) {
        auto* other = dynamic_cast<CFctWizardMacro*>(element);
        if (!other || other == wizard)
            continue;
        QString otherTitle;
        other->GetTitle(otherTitle);
        // The wizard must already be in the list. It goes before the first macro with a greater
        // title, ignoring case: Beta lands between Alpha and Gamma. If there is none it stays put,
        // and the return avoids walking a changed list.
        if (QString::compare(otherTitle.toUpper(), key, Qt::CaseSensitive) > 0) {
            MoveBefore(wizard, other);
            return;
        }
    }
}

CFctBaseWizard* CFctGestWizard::FindById(std::uint16_t id) const
{
    for (CBaseObjet* element : Elements()) {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
        if (wizard && wizard->GetWizardId() == id)
            return wizard;
    }
    return nullptr;
}

CFctWizardMacro* CFctGestWizard::FindByName(const QString& name) const
{
    const QString key = name.toUpper();
    for (CBaseObjet* element : Elements()) {
        auto* wizard = dynamic_cast<CFctWizardMacro*>(element);
        if (!wizard)
            continue;  // the timer wizard has no identifier
        QString identifier;
        wizard->GetIdentifier(identifier);
        if (identifier.toUpper() == key)
            return wizard;
    }
    return nullptr;
}

std::uint16_t CFctGestWizard::NextFreeId() const
{
    // One flag per id in the range, both ends included. Ids outside it are ignored, and the lowest
    // unused one is returned, so with the first two taken the result is kFirstWizardId + 2.
    // LoadWizard reads 0 as a full range.
    std::vector<bool> taken(kLastWizardId - kFirstWizardId + 1, false);
    for (CBaseObjet* element : Elements()) {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
        if (wizard && wizard->GetWizardId() >= kFirstWizardId && wizard->GetWizardId() <= kLastWizardId)
            taken[wizard->GetWizardId() - kFirstWizardId] = true;
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (!taken[i])
            return static_cast<std::uint16_t>(kFirstWizardId + i);
    }
    return 0;
}
