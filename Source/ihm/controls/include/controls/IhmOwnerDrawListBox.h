// A list box of equal-sized picture tiles: the block's picture choice of the
// common parameter page. The list holds empty items only; an item source
// set by the page gives the tile size and each item's picture.
#pragma once

#include "platform/Picture.h"

#include <QListWidget>
#include <QSize>

// What the page tells the list about its pictures.
class IOwnerDrawItemSource {
public:
    virtual ~IOwnerDrawItemSource() = default;
    virtual QSize GetTileSize() const = 0;
    // Null: an empty tile, outlined all the same.
    virtual k52::platform::PictureHandle GetItemPicture(int index) const = 0;
};

class CIhmOwnerDrawListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CIhmOwnerDrawListBox(QWidget* parent = nullptr);

    // Not owned; it must outlive the list or be replaced first.
    void SetItemSource(const IOwnerDrawItemSource* source);
    const IOwnerDrawItemSource* GetItemSource() const { return m_source; }
    // Appends one item with an empty text; the argument is not used.
    virtual void AddItem(int unused = 0);
    // Makes the list a multi-column one: the items go down a column of that
    // width, then on into the next one to its right, and the list scrolls
    // sideways, column by column. A list one tile high shows one row of
    // tiles side by side. 0 (the start): one item a line, as wide as the list.
    void SetColumnWidth(int width);
    int GetColumnWidth() const { return m_columnWidth; }

private:
    const IOwnerDrawItemSource* m_source = nullptr;
    int m_columnWidth = 0;
};
