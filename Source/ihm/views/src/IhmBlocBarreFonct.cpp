/*
 * Shows function blocks in a list control embedded in a bar. Setup creates the columns before the
 * panel takes its size from their total width, and each later resize fits the list to the client
 * area again. CollectParamBlocks picks the blocks worth listing from a document's graph;
 * FillBlockList takes such a vector and replaces the rows with it.
 */
#include "views/IhmBlocBarreFonct.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "BlockInstance.h"
#include "app/BaseRessources.h"
#include "base/BaseGestObjet.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGraphe.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctServices.h"

namespace {
constexpr int kFbdProgram = 2;
constexpr std::uint32_t kTextSymbol = 38097;       // "Symbole"
constexpr std::uint32_t kTextBlockNumber = 38224;  // "Num Bloc"
constexpr std::uint32_t kTextNoParameters = 38129;  // "Pas de paramètres"
constexpr int kListScale = 3;
constexpr int kHeaderScale = 1;
// The block's directive flag, which its model gives every instance and its
// parameters edit: 1 hides an inner block while the macros are locked.
bool IsHiddenInLockedMacro(const CFctBase& block)
{
    // A block without an instance counts as visible, as does one outside a macro whatever its
    // directive.
    const BlockInstance* instance = block.GetInstance();
    return block.IsInMacro() && instance && instance->TypeDirective == 1;
}

// Gives 0 when no screen is available, which makes the width in sizeHint 0 too.
int ScreenWidth(const QWidget& widget)
{
    const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}
}  // namespace

CIhmBlocBarreFonct::CIhmBlocBarreFonct(QWidget* parent)
    : k52::ui::Dialog(kTemplateId, parent), m_list(new CIhmFonctUtilListCtrl(this))
{
    // A child of its bar, not a window of its own.
    setWindowFlags(Qt::Widget);
    resize(kTemplateWidth, kTemplateHeight);
    m_list->setObjectName(QString::number(kListId));
    SetControl(kListId, m_list);
}

bool CIhmBlocBarreFonct::OnInitDialog()
{
    // The columns must exist before sizeHint is called below, since it reads their total width.
    k52::ui::Dialog::OnInitDialog();
    m_list->InitColumns(CIhmFonctUtilListCtrl::kFullSet);
    m_list->InitOwnerDraw(kListScale, kHeaderScale);
    lower();
    setGeometry(QRect(QPoint(0, 0), sizeHint()));
    // A hidden parent holds back the resize event until it shows.
    FitList();
    show();
    return true;
}

QSize CIhmBlocBarreFonct::sizeHint() const
{
    // The columns' width plus a margin, capped at the screen's width: on a 1920 pixel screen, a
    // total of 2500 gives 1920.
    return {std::min(ScreenWidth(*this), m_list->GetTotalWidth() + kColumnsMargin), kHeight};
}

void CIhmBlocBarreFonct::resizeEvent(QResizeEvent* event)
{
    k52::ui::Dialog::resizeEvent(event);
    FitList();
}

void CIhmBlocBarreFonct::FitList()
{
    // The client area less the dialog frame on each side, 2 pixels longer
    // at the bottom.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // With a frame of 2, a 200 by 100 panel gives a list at (2, 2) measuring 196 by 98, flush with
    // the bottom edge.
    m_list->MoveTo(rect().adjusted(frame, frame, -frame, -frame + 2));
}

void CIhmBlocBarreFonct::FillBlockList(const std::vector<CFctBase*>& blocks)
{
    IFctDocument* document = GetActiveProjetDoc();
    // Without an active document, or with another program type, the titles and columns stay as
    // they are.
    if (document && document->GetProgramType() == kFbdProgram) {
        m_list->SetColumnTitle(2, LoadShellString(kTextBlockNumber));
        m_list->SetColumnTitle(0, LoadShellString(kTextSymbol));
        m_list->DeletePositionColumn();
    }
    m_list->clear();
    for (CFctBase* block : blocks)
        if (block)
            m_list->AddFunction(*block);
    m_list->viewport()->update();
    m_list->repaint();
}

void CIhmBlocBarreFonct::RedrawBlock(const CFctBase* block)
{
    m_list->RedrawFunction(block);
}

std::vector<CFctBase*> CollectParamBlocks(CIhmProjetDoc& document)
{
    std::vector<CFctBase*> blocks;
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetGraphe());
    if (!graph)
        return blocks;
    CBaseGestObjet found;
    graph->CollectByFamily(found, 0);
    const QString noParameters = LoadResString(kTextNoParameters);
    for (CBaseObjet* object : found.Elements()) {
        auto* block = dynamic_cast<CFctBase*>(object);
        // A block is dropped only when it has neither parameters nor a comment. The test compares
        // displayed text, so the summary must use this same resource string for a block without
        // parameters.
        if (!block || (block->GetParamSummary() == noParameters && block->IsCommentTextEmpty()))
            continue;
        if (document.AreMacrosLocked() && IsHiddenInLockedMacro(*block))
            continue;
        blocks.push_back(block);
    }
    // The returned pointers outlive this temporary collection, which is emptied before it goes out
    // of scope.
    found.RemoveAll();
    return blocks;
}
