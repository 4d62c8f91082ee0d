// Where links run on one line, for the tests that look at routes.
#pragma once

#include "gfx/GfxLien.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// Where two links of different outputs run on one line over some length:
// on the screen they look wired together. Empty when none do.
inline QString SharedRuns(const std::vector<CGfxLien*>& links)
{
    QStringList shared;
    for (std::size_t i = 0; i < links.size(); ++i)
        for (std::size_t j = i + 1; j < links.size(); ++j) {
            if (links[i]->GetSource() == links[j]->GetSource())
                continue;
            const std::vector<CCoude>& p = links[i]->GetBends();
            const std::vector<CCoude>& q = links[j]->GetBends();
            for (std::size_t k = 0; k + 1 < p.size(); ++k)
                for (std::size_t l = 0; l + 1 < q.size(); ++l) {
                    const CCoude &a = p[k], &b = p[k + 1], &c = q[l], &d = q[l + 1];
                    int low = 0, high = 0;
                    if (a.x == b.x && c.x == d.x && a.x == c.x) {
                        low = std::max(std::min(a.y, b.y), std::min(c.y, d.y));
                        high = std::min(std::max(a.y, b.y), std::max(c.y, d.y));
                    } else if (a.y == b.y && c.y == d.y && a.y == c.y) {
                        low = std::max(std::min(a.x, b.x), std::min(c.x, d.x));
                        high = std::min(std::max(a.x, b.x), std::max(c.x, d.x));
                    }
                    if (high > low)
                        shared << QStringLiteral("links %1 and %2 share (%3,%4)-(%5,%6)")
                                      .arg(i)
                                      .arg(j)
                                      .arg(a.x)
                                      .arg(a.y)
                                      .arg(b.x)
                                      .arg(b.y);
                }
        }
    return shared.join(QStringLiteral("; "));
}
