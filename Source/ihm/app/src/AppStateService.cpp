/*
 * Answers questions about the application's state straight from the shell's objects, keeping no
 * copy, so a changed setting shows at the next call. The application and resources objects are
 * dereferenced unchecked, so both must be built before the methods that use them are called.
 */
#include "app/AppStateService.h"

#include "app/OstraneApp.h"
#include "app/ShellObjects.h"

CAppStateService::CAppStateService(CShellObjects& objects)
    : m_objects(objects)
{
}

COstraneApp& CAppStateService::App() const
{
    return *m_objects.app;
}

QString CAppStateService::GetUserFolder() const
{
    return m_objects.userFolder;
}

unsigned CAppStateService::GetLanguageIndex() const
{
    return static_cast<unsigned>(m_objects.ressources->GetLanguageIndex());
}

bool CAppStateService::IsAutomationMode() const
{
    return App().IsAutomationServer();
}

bool CAppStateService::GetStartSimulationPaused() const
{
    return App().Settings().startSimulationPaused;
}

bool CAppStateService::GetHideCompileResults() const
{
    // The setting is stored as "show", so both the getter and the setter invert it.
    return !App().Settings().showCompileResults;
}

void CAppStateService::SetHideCompileResults(bool hide)
{
    App().Settings().showCompileResults = !hide;
}

QStringList CAppStateService::GetDefaultPrintTexts() const
{
    const auto& templates = App().Settings().templates;
    return QStringList(templates.begin(), templates.end());
}

void CAppStateService::SetDefaultPrintTexts(const QStringList& texts)
{
    auto& templates = App().Settings().templates;
    // The shorter list sets the limit: extra texts are ignored, and templates beyond the last
    // given text keep their value.
    for (qsizetype i = 0; i < texts.size() && i < static_cast<qsizetype>(templates.size()); ++i)
        templates[static_cast<std::size_t>(i)] = texts[i];
}
