#include "views/IhmLdParamView.h"

#include <QResizeEvent>
#include <QStyle>

#include "app/BaseRessources.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "controls/InterfaceColours.h"
#include "fct/FctServices.h"
#include "gfx/IhmGrille.h"

namespace {
constexpr int kFbdProgram = 2;
constexpr std::uint32_t kTextBlockNumber = 38224;
constexpr std::uint32_t kTextBlock = 38225;
constexpr int kListScale = 3;
constexpr int kHeaderScale = 1;
}  // namespace

CIhmLdParamView::CIhmLdParamView(QWidget* parent) : CIhmBaseView(parent)
{
    SetKind(kViewKind);
    const QColor face = InterfaceColours().buttonFace;
    GetGrille()->SetBackColour(k52::platform::SurfaceRgb(face.red(), face.green(), face.blue()));
    GetGrille()->SetRect({kMargin, kMargin, kMargin, kMargin});
    m_list = new CIhmFonctUtilListCtrl(Viewport());
    m_list->setObjectName(QString::number(kListId));
    m_list->setFrameShape(QFrame::Box);
    m_list->setGeometry(QRect(QPoint(kMargin, kMargin), QPoint(510, 510)));
    m_list->InitColumns(CIhmFonctUtilListCtrl::kReducedSet);
    m_list->InitOwnerDraw(kListScale, kHeaderScale);
    // A change made here is an undo step as one made on the diagram: else
    // the next undo would take the program back past it, and lose it.
    m_list->SetParameterEditor([this](CFctBase& block, std::uint8_t picture) {
        const int position = BeginUndo(viewtext::kUndoParameters);
        block.ShowParamDialog(picture);
        EndUndo(position, false);
    });
    m_list->update();
}

void CIhmLdParamView::FillList(const std::vector<CFctBase*>& blocks)
{
    m_list->clear();
    for (CFctBase* block : blocks)
        if (block)
            m_list->AddFunction(*block);
    m_list->repaint();
    Viewport()->repaint();
}

void CIhmLdParamView::OnActivateView()
{
    IFctDocument* document = GetActiveProjetDoc();
    if (document && document->GetProgramType() == kFbdProgram) {
        m_list->SetColumnTitle(2, LoadShellString(kTextBlockNumber));
        m_list->SetColumnTitle(0, LoadShellString(kTextBlock));
    } else {
        m_list->InitOwnerDraw(1, 0);
    }
}

void CIhmLdParamView::resizeEvent(QResizeEvent* event)
{
    CIhmBaseView::resizeEvent(event);
    // The client area less 10 pixels minus the border on each side; a view
    // smaller than that gives the list an empty rectangle.
    const int inset = kMargin - style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QRect client = Viewport()->rect().adjusted(inset, inset, -inset, -inset);
    m_list->setGeometry(client.normalized().isValid() && client.width() > 0 && client.height() > 0 ? client
                                                                                                     : QRect());
}
