/*
 * Runs the batch command line, returning 1 if its initialisation fails, and compiles projects when
 * the context provides them.
 */
#include "project/BatchRoad.h"

#include "project/BatchCompilation.h"

bool CBatchRoad::CompileProjects(const QStringList& projects)
{
    return m_context.projects && CompileBatchProjects(*m_context.projects, projects);
}

int CBatchRoad::RunBatchTasks()
{
    CDevCommandLine line(m_context);
    if (!line.Init())
        return 1;
    return line.Run();
}
