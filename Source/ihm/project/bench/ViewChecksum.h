// A checksum of what a view shows: equal figures before and after a change
// of the code say that an operation gives the same result.
#pragma once

#include <QByteArrayView>

#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "views/IhmBaseView.h"

#include <vector>

// The kind and place of every graphic of the view and every bend of every
// link, in list order.
inline void AppendLayout(CIhmBaseView& view, std::vector<int>& values)
{
    for (CBaseObjet* element : view.Objects().Elements()) {
        const CGfxObjet* graphic = AsGfx(element);
        if (!graphic)
            continue;
        const BaseRect& r = graphic->Rect();
        values.insert(values.end(), {static_cast<int>(element->GetKind()), r.left, r.top, r.right, r.bottom});
        if (element->GetKind() == BaseKind::kGfxLien)
            for (const CCoude& bend : static_cast<const CGfxLien*>(graphic)->GetBends())
                values.insert(values.end(), {bend.x, bend.y});
    }
}

inline double ChecksumOf(const std::vector<int>& values)
{
    return static_cast<double>(
        qChecksum(QByteArrayView(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(int))));
}
