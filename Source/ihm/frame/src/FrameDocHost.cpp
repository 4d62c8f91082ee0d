/*
 * Passes requests made on a document's behalf to the main frame, converting arguments where the
 * two sides differ, and takes the open template and document counts from the document manager.
 * Commands go through the frame's router, either within the call or from the event loop.
 */
#include "frame/FrameDocHost.h"

#include <QMetaObject>
#include <QPointer>

#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Documents.h"

void CFrameDocHost::SetCurrentDoc(CIhmProjetDoc* document)
{
    // A null document, or one that does not implement IFrameDocument, reaches the frame as null.
    m_frame.SetCurrentDoc(dynamic_cast<IFrameDocument*>(document));
}

CIhmProjetDoc* CFrameDocHost::GetCurrentDoc()
{
    return dynamic_cast<CIhmProjetDoc*>(m_frame.GetCurrentDoc());
}

void CFrameDocHost::SetTargetRunState(int state)
{
    m_frame.SetTargetRunState(state);
}

void CFrameDocHost::SetJauge(int total, int used, int flag)
{
    m_frame.SetJauge(total, used, flag != 0);
}

void CFrameDocHost::ShowFunctionBars(bool show)
{
    m_frame.ShowFunctionBars(show);
}

void CFrameDocHost::UpdateStandardBarMode(int mode)
{
    m_frame.UpdateStandardBarMode(mode);
}

void CFrameDocHost::BuildMenus(int first, int second)
{
    m_frame.BuildMenus(first, static_cast<std::uint32_t>(second));
}

int CFrameDocHost::CountTemplatesWithDocuments()
{
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    if (!manager)
        return 0;
    int count = 0;
    // Counts templates, not documents: three templates holding 2, 0 and 1 documents give 2 here
    // and 3 in CountOpenDocuments.
    for (k52::ui::DocTemplate* docTemplate : manager->GetTemplates())
        count += docTemplate->GetDocuments().empty() ? 0 : 1;
    return count;
}

int CFrameDocHost::CountOpenDocuments()
{
    k52::ui::DocManager* manager = k52::ui::GetDocManager();
    if (!manager)
        return 0;
    int count = 0;
    for (k52::ui::DocTemplate* docTemplate : manager->GetTemplates())
        count += static_cast<int>(docTemplate->GetDocuments().size());
    return count;
}

void CFrameDocHost::RefreshFunctionBars()
{
    m_frame.RefreshFunctionBars();
}

void CFrameDocHost::PostCommand(std::uint32_t command)
{
    // The command runs from the event loop, after the caller has returned; the guarded pointer
    // reads null if the frame is gone by then.
    QPointer<CIhmMainFrame> frame(&m_frame);
    QMetaObject::invokeMethod(
        &m_frame,
        [frame, command] {
            if (frame)
                frame->Commands().Execute(command);
        },
        Qt::QueuedConnection);
}

void CFrameDocHost::SendCommand(std::uint32_t command)
{
    m_frame.Commands().Execute(command);
}

void CFrameDocHost::ShowFaceAvantBar(int code)
{
    // The document's write asks for the face (code 4): it shows the screen
    // the controller shows, never a blank one.
    constexpr int kAfterWrite = 4;
    // Tested before the conversion to bool, which would turn 4 into a plain "show"; 0 hides the
    // bar.
    if (code == kAfterWrite)
        m_frame.ShowFaceAvantBarAfterWrite();
    else
        m_frame.ShowFaceAvantBar(code != 0);
}
