#include "app/QtShellServices.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

#include "app/IhmSplashWnd.h"

CQtFonts::CQtFonts()
{
    // Until the program folder holds the display fonts, a font we install.
    for (const QString& family : {QStringLiteral("Vav1"), QStringLiteral("K7PCnormalFont")})
        QFont::insertSubstitution(family, QStringLiteral("Liberation Mono"));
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

void ApplyWindowPlacement(QWidget& window, const WindowPlacement& placement)
{
    const int width = placement.right - placement.left;
    const int height = placement.bottom - placement.top;
    if (width > 0 && height > 0)
        window.setGeometry(placement.left, placement.top, width, height);
    if (placement.showCommand == 3)
        window.showMaximized();
    else
        window.show();
}

WindowPlacement ReadWindowPlacement(const QWidget& window, WindowPlacement placement)
{
    const QRect normal = window.normalGeometry();
    if (normal.isValid()) {
        placement.left = normal.left();
        placement.top = normal.top();
        placement.right = normal.right() + 1;
        placement.bottom = normal.bottom() + 1;
    }
    placement.showCommand = window.isMaximized() ? 3 : window.isMinimized() ? 2 : 1;
    return placement;
}

void CStandInMainFrame::ApplyPlacement(const WindowPlacement& placement)
{
    if (!m_window)
        return;
    m_placement = placement;
    ApplyWindowPlacement(*m_window, placement);
}

WindowPlacement CStandInMainFrame::GetPlacement()
{
    return m_window ? ReadWindowPlacement(*m_window, m_placement) : m_placement;
}

void CSplashWindowService::Show()
{
    CIhmSplashWnd::EnableSplashScreen(true);
    CIhmSplashWnd::ShowSplashScreen(nullptr);
}

void CSplashWindowService::Hide()
{
    CIhmSplashWnd::HideSplashScreen();
}

bool CSplashWindowService::IsShowing()
{
    return CIhmSplashWnd::Current() != nullptr;
}
