// The standard bar: file, edit, print and help commands, the three working
// modes and the controller commands, then the activity indicator that turns
// while a debugged controller runs.
#pragma once

#include "controls/IhmK7ToolBar.h"

class CIhmBarStandard : public CIhmK7ToolBar {
    Q_OBJECT
public:
    static constexpr unsigned kStopItem = 19;
    static constexpr unsigned kFirstIndicatorItem = 20;
    static constexpr int kIndicatorFrames = 4;

    CIhmBarStandard();

    bool GetItemDefinitions(ToolBarItemMap& items) override;
    // The base's items, then the indicator hidden.
    bool CreateItems(bool create, QWidget* parent, int id, unsigned style) override;
    void RecalcLayout() override;

    // `active` 1: the next frame (advance 1) or the first one, laid out
    // again only when the indicator was off. Otherwise the indicator hides,
    // laid out again only when it was on.
    void UpdateActivityIndicator(int active, int advance);
    // Puts the indicator's frames right after the stop button, once.
    bool PlaceActivityIndicator();

    // The frame shown (0-3), process-wide as the indicator's animation is.
    static int IndicatorFrame();
    static void ResetIndicator();
    int LayoutCount() const { return m_layouts; }

protected:
    // The indicator's frames are pictures, not commands.
    bool FollowsCommandState(const CIhmToolBarItem& item) const override;

private:
    int m_layouts = 0;
};
