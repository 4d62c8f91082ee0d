// The program's blocks as a list instead of a diagram: one used-functions
// list (reduced column set) 10 pixels in from the view's edges. The edit
// frame's parameter view command switches to it. It keeps no sheet and
// never scrolls.
//
// It stands on the window layer's plain view until the diagram view base
// is in place, whose grid colour and grid rectangle it then takes.
#pragma once

#include <vector>

#include "platform/ui/Documents.h"

class CFctBase;
class CIhmFonctUtilListCtrl;

class CIhmLdParamView : public k52::ui::View {
    Q_OBJECT
public:
    static constexpr std::uint32_t kViewKind = 0x10000100;
    static constexpr int kListId = 8450;
    static constexpr int kMargin = 10;

    explicit CIhmLdParamView(QWidget* parent = nullptr);

    std::uint32_t GetViewKind() const override { return kViewKind; }
    CIhmFonctUtilListCtrl* List() const { return m_list; }
    // One row per block, in the list's order; the list and the view repaint.
    void FillList(const std::vector<CFctBase*>& blocks);
    // The view became active: the FBD program's column titles, else the
    // plain fonts of a ladder program's list.
    void OnActivateView();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CIhmFonctUtilListCtrl* m_list = nullptr;
};
