/*
 * Shows a list of picture tiles whose pictures and tile size come from an external item source.
 * The list's own entries are empty and only give the row count; the delegate asks the source for
 * the picture of a row each time it paints. Changing the source or the column width forces a new
 * layout, since both decide the tile size.
 */
#include "controls/IhmOwnerDrawListBox.h"

#include "gfx/GfxDrawPrimitives.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

using k52::platform::SurfaceRect;
using k52::platform::SurfaceRgb;

// Paints each tile: the picture on the blue gradient with black see-through,
// then a 1-pixel outline, red for the chosen picture.
class PictureTileDelegate : public QStyledItemDelegate {
public:
    explicit PictureTileDelegate(const CIhmOwnerDrawListBox& list) : QStyledItemDelegate(nullptr), m_list(list) {}

    // The height always comes from the source, and is 0 without one. The width is the column width
    // if set, otherwise the offered rectangle's, otherwise the viewport's.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const IOwnerDrawItemSource* source = m_list.GetItemSource();
        const int height = source ? source->GetTileSize().height() : 0;
        if (m_list.GetColumnWidth() > 0)
            return {m_list.GetColumnWidth(), height};
        return {option.rect.width() > 0 ? option.rect.width() : m_list.viewport()->width(), height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.isValid())
            return;
        painter->save();
        k52::platform::QtDrawSurface surface(*painter);
        const QRect& area = option.rect;
        // QRect's right and bottom are the last pixels inside, hence the + 1: a tile 80 wide at 0
        // has right() 79 and passes 80.
        const SurfaceRect rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        if (const IOwnerDrawItemSource* source = m_list.GetItemSource())
            gfx::DrawPictoInRect(source->GetItemPicture(index.row()), surface, rect, true, true, false, false);
        const auto outline = [&](k52::platform::SurfaceColour colour) {
            gfx::DrawRectOrEllipse(surface, rect, gfx::kShapeRectangle, 1, true, true, colour, colour);
        };
        outline(SurfaceRgb(0, 0, 0));
        // Drawn over the black outline in the same rectangle, so the red replaces it.
        if (option.state & QStyle::State_Selected)
            outline(SurfaceRgb(255, 0, 0));
        painter->restore();
    }

private:
    const CIhmOwnerDrawListBox& m_list;
};

}  // namespace

CIhmOwnerDrawListBox::CIhmOwnerDrawListBox(QWidget* parent) : QListWidget(parent)
{
    auto* delegate = new PictureTileDelegate(*this);
    // The list owns the delegate, which keeps a reference back to the list.
    delegate->setParent(this);
    setItemDelegate(delegate);
    setUniformItemSizes(true);
}

// The source is kept as a plain pointer and read at every measure and paint, so it must stay alive
// until it is replaced, or null is set.
void CIhmOwnerDrawListBox::SetItemSource(const IOwnerDrawItemSource* source)
{
    m_source = source;
    // The tile height is the item height: measure again.
    doItemsLayout();
    viewport()->update();
}

void CIhmOwnerDrawListBox::AddItem(int)
{
    // The entry carries no data: its row number alone selects the picture, so rows must follow the
    // source's order.
    addItem(QString());
}

void CIhmOwnerDrawListBox::SetColumnWidth(int width)
{
    // Zero or a negative width means a single column that scrolls vertically.
    m_columnWidth = std::max(width, 0);
    const bool columns = m_columnWidth > 0;
    // Down the list's height, then on into the next column.
    setWrapping(columns);
    setVerticalScrollBarPolicy(columns ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    doItemsLayout();
    viewport()->update();
}
