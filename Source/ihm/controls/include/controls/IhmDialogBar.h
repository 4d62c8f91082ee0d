// A platform bar hosting one window (the simulated-time window, or the
// function-block dialog of the edit frame), floating and sized from what it
// hosts. Its docked rules live in CIhmDialogBarModel. Hiding it ends the
// search highlight of the active view; closing it is left to its frame.
#pragma once

#include <QColor>

#include "controls/IhmDialogBarModel.h"
#include "platform/ui/ControlBar.h"

// What the bar asks of the main frame when it is hidden.
class IDialogBarFrameHost {
public:
    virtual ~IDialogBarFrameHost() = default;
    // The active child frame has an active view.
    virtual bool HasActiveView() = 0;
    // Hides and removes the frame's marker of a found object, if any.
    virtual void ClearFoundMarker() = 0;
    // The active view's found object becomes none.
    virtual void ClearActiveViewFoundObject() = 0;
};

class CIhmDialogBar : public k52::ui::ControlBar {
    Q_OBJECT
public:
    // The bars of the edit frame.
    static constexpr int kSimulatedTimeBar = 59451;
    static constexpr unsigned kSimulatedTimeTitle = 36366;
    static constexpr int kSimulatedTimeChildId = 438;
    static constexpr int kFunctionBlockBar = 59443;
    static constexpr unsigned kFunctionBlockTitle = 36365;
    static constexpr unsigned kFunctionBlockTemplate = 2049;
    static inline const QColor kSimulatedTimeBackground{244, 218, 102};
    static constexpr unsigned kBarStyleBits = 0xFFFF;  // the style's bar bits
    // Bar style bits: the simulated-time bar keeps its size, the
    // function-block bar is sized by its user.
    static constexpr unsigned kStyleSizeFixed = 0x0002;
    static constexpr unsigned kStyleSizeDynamic = 0x0004;

    explicit CIhmDialogBar(QWidget* parent = nullptr);
    ~CIhmDialogBar() override;

    // The bar takes `hosted` (owned from then on) and its size; false
    // without frame or hosted window.
    bool Create(QWidget* frame, const QString& title, int childId, QWidget* hosted, int barId, unsigned style);
    bool CreateWithDialog(QWidget* frame, const QString& title, unsigned dialogTemplate, QWidget* dialog, int barId,
                          unsigned style);

    void SetBackground(const QColor& colour);
    QColor Background() const { return m_background; }
    void SetFrameHost(IDialogBarFrameHost* host) { m_host = host; }
    QWidget* Hosted() const { return m_hosted; }
    // The caption with the gripper and the two boxes, shown only docked.
    QWidget* DockedCaption() const { return m_caption; }
    // What holds the hosted window and, docked, the sizing edge around it.
    QWidget* ClientArea() const { return m_client; }
    // The resize line drawn over the frame while the edge is dragged.
    QWidget* TrackerLine() const { return m_trackerLine; }

    // The steps of a docked resize, from the client area's mouse.
    void BeginEdgeResize();
    void MoveEdgeResize(QPoint barPoint);
    void EndEdgeResize(bool accepted);
    CIhmDialogBarModel& Model() { return m_model; }

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The model follows where the platform puts the bar.
    void OnDockAreaChanged(Qt::DockWidgetArea area);
    void ShowCaptionWhenDocked();
    void UpdateEdgeMargins();
    void ShowTracker();
    bool Host(QWidget* frame, const QString& title, QWidget* hosted, int barId, unsigned style);

    CIhmDialogBarModel m_model;
    QWidget* m_hosted = nullptr;
    QWidget* m_caption = nullptr;
    QWidget* m_client = nullptr;
    QWidget* m_trackerLine = nullptr;
    IDialogBarFrameHost* m_host = nullptr;
    QColor m_background;
};
