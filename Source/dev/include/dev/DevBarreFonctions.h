// The standard function bar, read from the function-bar catalogue
// "K7dc31_ctlg.tk7" and checked; its problems are gathered as warnings.
#pragma once

#include "base/BaseGestObjet.h"
#include "dev/BaseCatalogue.h"
#include "dev/DevBarre.h"

#include <QStringList>

class CDevBarreFonctions : public CBaseGestObjet, public CBaseCatalogue, public CDevBarre {
public:
    static constexpr char kCatalogueFile[] = "K7dc31_ctlg.tk7";
    static constexpr std::int32_t kMaxId = 9999;
    static constexpr qsizetype kMaxName = 8;
    static constexpr qsizetype kMaxTooltip = 64;

    CDevBarreFonctions();

    // Reads the catalogue (the catalogue folder's when `path` is empty); true
    // when it was read and passed its checks. Errors are shown as for the
    // controller catalogue; the tabs read stay in the bar.
    bool Load(const QString& path);
    // Scrambled name, plain copy, header (major 0), tabs and checks. A syntax
    // error becomes a warning with its line; false when any warning was left.
    bool ParseFile(const QString& path);
    void GetWarnings(QStringList& warnings) const { warnings = m_warnings; }

    // The id of the first tab holding a button of that kind and number, else
    // of the first special tab, else 0.
    std::int32_t FindOngletOfFunction(std::int32_t kind, std::int32_t number) const;
    // Rebuilds the macro tab with a button per wizard (but the timer wizard).
    void FillMacroTab();
    // Adds to the special tab the palette's models of that tab that have no
    // button there yet; their "name (number)" texts go to `added`.
    void FillModelTab(QStringList& added);

private:
    void ReadOnglets();
    bool CheckOnglets();
    void AddWarning(std::uint32_t textNumber, std::initializer_list<QString> args);

    QStringList m_warnings;
};

// The standard function bar of the process.
CDevBarreFonctions& GetDevBarreFonctions();
