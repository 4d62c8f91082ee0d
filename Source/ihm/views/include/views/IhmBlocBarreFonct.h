// The function bar: a small child dialog docked under the program's
// diagram, holding one list of the program's blocks with their numbers,
// names, parameters and comments. It only hosts, sizes and fills the list;
// its caller decides which blocks it shows.
#pragma once

#include <vector>

#include "platform/ui/Dialog.h"

class CFctBase;
class CIhmFonctUtilListCtrl;
class CIhmProjetDoc;

class CIhmBlocBarreFonct : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2049;
    static constexpr int kListId = 8450;
    // The template's 186 x 95 dialog units in pixels of the dialog font.
    static constexpr int kTemplateWidth = 279;
    static constexpr int kTemplateHeight = 154;
    static constexpr int kHeight = 150;
    // Room beside the columns for the frame and the scroll bar.
    static constexpr int kColumnsMargin = 25;

    explicit CIhmBlocBarreFonct(QWidget* parent = nullptr);

    CIhmFonctUtilListCtrl* List() const { return m_list; }
    // As wide as the list's columns within the screen, kHeight high: the
    // size it takes at its start, and the one its floating bar opens at.
    QSize sizeHint() const override;

    // The rows become the blocks, in their order, numbered from 1. For a
    // function-block program the columns are titled "Symbole" and "Num Bloc"
    // and the position column goes (once: a later fill finds none).
    void FillBlockList(const std::vector<CFctBase*>& blocks);
    // The block's row drawn again, every row for null.
    void RedrawBlock(const CFctBase* block);

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitList();

    CIhmFonctUtilListCtrl* m_list;
};

// The blocks the function bar and the parameter list show: every block of
// the program but the macros (inner blocks of macros included), less those
// with neither parameters nor a comment, and, while the macros are locked,
// less the inner blocks that their model hides then.
std::vector<CFctBase*> CollectParamBlocks(CIhmProjetDoc& document);
