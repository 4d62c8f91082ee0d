// The program's blocks as a list instead of a diagram: a diagram view of
// the document whose client area holds one used-functions list (reduced
// column set) 10 pixels in from its edges. The edit frame's parameter view
// command switches to it. Its sheet has no size, so it never scrolls.
#pragma once

#include <vector>

#include "views/IhmBaseView.h"

class CFctBase;
class CIhmFonctUtilListCtrl;

class CIhmLdParamView : public CIhmBaseView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kViewKind = 0x10000100;
    static constexpr int kListId = 8450;
    static constexpr int kMargin = 10;

    explicit CIhmLdParamView(QWidget* parent = nullptr);

    CIhmFonctUtilListCtrl* List() const { return m_list; }
    // One row per block, in the list's order; the list and the view repaint.
    void FillList(const std::vector<CFctBase*>& blocks);
    // The view became active: the FBD program's column titles, else the
    // plain fonts of a ladder program's list.
    void OnActivateView();
    // The sheet keeps its empty rectangle at (10, 10).
    BasePoint GetSheetSize() const override { return {0, 0}; }
    void SetSheetRect(const BaseRect& /*rect*/, bool /*scrollToEdge*/) override {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CIhmFonctUtilListCtrl* m_list = nullptr;
};
