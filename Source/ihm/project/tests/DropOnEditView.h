// Plays a drag's drop on an edit view at a point, as the platform's drag
// loop would, for the cases and benchmarks that drag on a view.
#pragma once

#include <memory>

#include <QMimeData>
#include <QPoint>

#include "dnd/IhmDragSource.h"
#include "views/IhmEditView.h"

struct DropOnEditView : IIhmDragRunner {
    CIhmEditView* target = nullptr;
    QPoint at;
    bool dropped = false;
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        if (!target || target->OnDragEnter(data.get(), 0, at) == kDropEffectNone)
            return;
        const std::uint32_t effect = target->OnDragOver(0, at);
        if (effect != kDropEffectNone)
            dropped = target->OnDrop(data.get(), effect, at);
    }
};
