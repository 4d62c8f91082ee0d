#include "project/BatchCompilation.h"

#include <QFileInfo>

#include "dll/DllDC42.h"
#include "platform/MessageBox.h"
#include "project/BatchServices.h"

QString BatchSavePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("pk5"), Qt::CaseInsensitive) != 0)
        return path;
    return path.left(path.size() - info.suffix().size()) + QLatin1String("pk7");
}

bool CompileBatchProject(IBatchProjects& projects, const QString& path)
{
    // Heads the messages of this compilation in "Erreur.txt".
    k52::platform::AppMessageBox(path, k52::platform::kMbOk);
    IBatchProject* project = projects.Open(path);
    if (!project)
        return false;
    int result = 0;
    bool compiled = project->Compile(result) && !CDllDC42::IsFatalError(result);
    // A file read without some of its blocks is not saved over: the user
    // keeps the blocks this workshop could not load.
    if (compiled && !project->LoadRemovedBlocks())
        compiled = project->Save(BatchSavePath(path));
    else
        compiled = false;
    // Closed without a question, so that the next project opens.
    projects.CloseAll();
    return compiled;
}

bool CompileBatchProjects(IBatchProjects& projects, const QStringList& paths)
{
    bool all = true;
    for (const QString& path : paths)
        all = CompileBatchProject(projects, path) && all;
    return all;
}
