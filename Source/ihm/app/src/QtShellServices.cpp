#include "app/QtShellServices.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

CQtFonts::CQtFonts()
{
    QFont::insertSubstitution(QStringLiteral("Vav1"), QStringLiteral("Liberation Mono"));
}

bool CQtFonts::Add(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    m_ids[path] = id;
    return true;
}

bool CQtFonts::Remove(const QString& path)
{
    const auto found = m_ids.find(path);
    if (found == m_ids.end())
        return false;
    const bool removed = QFontDatabase::removeApplicationFont(found->second);
    m_ids.erase(found);
    return removed;
}

CStandInMainFrame::~CStandInMainFrame()
{
    Destroy();
}

bool CStandInMainFrame::Create()
{
    m_window = new QMainWindow;
    m_window->setWindowTitle(m_title ? m_title() : QString());
    m_window->resize(1024, 768);
    return true;
}

void CStandInMainFrame::Destroy()
{
    delete m_window.data();
    m_window.clear();
}

void CStandInMainFrame::ApplyPlacement(const WindowPlacement& placement)
{
    if (!m_window)
        return;
    m_placement = placement;
    const int width = placement.right - placement.left;
    const int height = placement.bottom - placement.top;
    if (width > 0 && height > 0)
        m_window->setGeometry(placement.left, placement.top, width, height);
    if (placement.showCommand == 3)
        m_window->showMaximized();
    else
        m_window->show();
}

WindowPlacement CStandInMainFrame::GetPlacement()
{
    if (!m_window)
        return m_placement;
    WindowPlacement placement = m_placement;
    const QRect normal = m_window->normalGeometry();
    if (normal.isValid()) {
        placement.left = normal.left();
        placement.top = normal.top();
        placement.right = normal.right() + 1;
        placement.bottom = normal.bottom() + 1;
    }
    placement.showCommand = m_window->isMaximized() ? 3 : m_window->isMinimized() ? 2 : 1;
    return placement;
}
