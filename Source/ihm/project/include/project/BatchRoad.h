// The batch road that start-up calls: the batch compilation of the command
// line's C projects, and the batch tasks, run by a CDevCommandLine made for
// the call.
#pragma once

#include "app/ShellNeighbours.h"
#include "project/DevCommandLine.h"

class CBatchRoad : public IBatchRoad {
public:
    explicit CBatchRoad(BatchTaskContext context) : m_context(std::move(context)) {}

    // RunBatchTasks.
    int Run() override { return RunBatchTasks(); }
    bool CompileProjects(const QStringList& projects) override;

    // 1 when no task was asked; otherwise the result of the tasks' run.
    int RunBatchTasks();

    // What the tasks run against; services that come later are set here.
    BatchTaskContext& Context() { return m_context; }

private:
    BatchTaskContext m_context;
};
