// The batch compilation of the command line's C projects: each is opened,
// compiled as the write to a controller compiles, saved and closed; its
// messages go to "Erreur.txt" after a line naming it.
#pragma once

#include <QString>
#include <QStringList>

class IBatchProjects;

// One project; true when it compiled without a fatal error and was saved.
bool CompileBatchProject(IBatchProjects& projects, const QString& path);
// Every project in order; true when all compiled.
bool CompileBatchProjects(IBatchProjects& projects, const QStringList& paths);

// Where a compiled project is saved: the path itself, or the ".pk7" beside
// an older ".pk5" (never rewritten in the newer format).
QString BatchSavePath(const QString& path);
