// The shell's own services on Qt: the program folder's fonts, and the
// window that stands in for the main frame until the frame is built.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "app/OstraneMain.h"
#include "app/ShellNeighbours.h"

// Fonts of the program folder, added for this program only. The diagram's
// face "Vav1" falls back to Liberation Mono when its file is missing.
class CQtFonts : public IFonts {
public:
    CQtFonts();
    bool Add(const QString& path) override;
    bool Remove(const QString& path) override;

private:
    std::map<QString, int> m_ids;
};

// The splash window of start-up. `beforeFirstText` runs before the splash
// is made: what its text needs and another thread prepares is waited for there.
class CSplashWindowService : public ISplashWindow {
public:
    explicit CSplashWindowService(std::function<void()> beforeFirstText = {})
        : m_beforeFirstText(std::move(beforeFirstText))
    {
    }
    void Show() override;
    void Hide() override;
    bool IsShowing() override;

private:
    std::function<void()> m_beforeFirstText;
};

// The 44-byte placement record on a window: its normal geometry and show state.
void ApplyWindowPlacement(QWidget& window, const WindowPlacement& placement);
// The same for the main window, which must open on a screen: its saved
// rectangle, moved onto the screen's available area when less than a
// quarter of it is there, or without one (an empty rectangle) most of that
// area.
void ApplyMainWindowPlacement(QWidget& window, const WindowPlacement& placement);
// Where the main window opens in `available`, the available area of the
// screen of its saved rectangle `saved` (empty when none was saved).
QRect MainWindowRect(const QRect& saved, const QRect& available);
// The window's placement; fields it does not hold are taken from `base`.
WindowPlacement ReadWindowPlacement(const QWidget& window, WindowPlacement base);

// A plain main window titled with the application title.
class CStandInMainFrame : public IMainWindowFrame {
public:
    explicit CStandInMainFrame(std::function<QString()> title) : m_title(std::move(title)) {}
    ~CStandInMainFrame() override;

    bool Create() override;
    void Destroy() override;
    bool Exists() override { return !m_window.isNull(); }
    void AcceptDroppedFiles() override {}
    void ApplyPlacement(const WindowPlacement& placement) override;
    WindowPlacement GetPlacement() override;
    bool InitBarLayout() override { return true; }

    QWidget* Window() const override { return m_window.data(); }

private:
    std::function<QString()> m_title;
    QPointer<QMainWindow> m_window;
    WindowPlacement m_placement;
};
