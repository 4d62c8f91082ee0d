// The report list of a recipient directory: name, phone, e-mail and
// profile; each row's data is the recipient's position in the directory, so
// a row leads back to its recipient.
#pragma once

#include "controls/IhmCtrlList.h"

class CBaseAnnuaireDestinataire;

class CIhmCtrlAnnuaire : public CIhmCtrlList {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;

    explicit CIhmCtrlAnnuaire(QWidget* parent = nullptr);

    // The directory shown (not owned); null shows nothing.
    void SetDirectory(const CBaseAnnuaireDestinataire* directory) { m_directory = directory; }
    const CBaseAnnuaireDestinataire* Directory() const { return m_directory; }

    // Replaces the columns by the four titled ones, each as wide as its
    // share of the given width; a font size above 1 gives the header its
    // own point font of size x 95 tenths of a point.
    void InitColumns(int width, int headerFontSize);
    // One row per recipient in directory order.
    void FillList();
    // Check box of a row (the e-mail page's selection).
    void SetRowCheck(bool checked, int row);
    // The directory position of a row, or -1.
    int PositionOfRow(int row) const;
    // The position of the selected row, or -1.
    int SelectedPosition() const;

    // The weight of a column in characters, from its title's length.
    static int ColumnWeight(int column, int titleLength);

private:
    const CBaseAnnuaireDestinataire* m_directory = nullptr;
};
