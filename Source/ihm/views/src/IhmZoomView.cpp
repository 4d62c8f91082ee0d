/*
 * Keeps the coordinate mapping of a scrolling view in step with its zoom level and scroll
 * position.
 */
#include "views/IhmZoomView.h"

#include "frame/IhmMainFrame.h"
#include "platform/ui/MessageEntry.h"

CIhmZoomView::CIhmZoomView(QWidget* parent) : ScrollView(parent) {}

CIhmZoomView::~CIhmZoomView() = default;

void CIhmZoomView::SetZoomLevel(int level)
{
    // The mapping changes first, so OnZoomChanged and the repaint already work with the new zoom.
    m_mapping.Zoom().StepToLevel(level);
    OnZoomChanged();
    Viewport()->update();
    if (CIhmMainFrame* frame = GetMainFrame())
        frame->Messages().Post(kMsgZoomDisplay);
}

void CIhmZoomView::OnScrolled(QPoint position)
{
    m_mapping.SetScrollPosition({position.x(), position.y()});
    ScrollView::OnScrolled(position);
}
