// The base of every property sheet: its background and its tabs in the page
// colours, the tabs painted by the program (text centred, selected and
// unselected alike), and the area of the tabs kept above the button row.
#pragma once

#include <optional>

#include <QObject>
#include <QRect>

#include "platform/ui/PropertySheet.h"

class QTabBar;

// Paints the tab bar it watches.
class CIhmCtrlColorTab : public QObject {
    Q_OBJECT
public:
    explicit CIhmCtrlColorTab(QObject* parent = nullptr) : QObject(parent) {}
    void Attach(QTabBar* tabs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kMaxTabText = 128;
    void Paint(QTabBar& tabs) const;
};

class CIhmCtrlColorPropertySheet : public k52::ui::PropertySheet {
    Q_OBJECT
public:
    explicit CIhmCtrlColorPropertySheet(const QString& caption = {}, QWidget* parent = nullptr);

    void HideApplyButton();
    void HideCancelButton();

    // The area of the tabs and pages as last laid out: from y = 2 down to
    // the first visible button of OK, Apply, Back, Next and Finish, else the
    // client bottom. None before the first layout with an active page.
    std::optional<QRect> TabArea() const { return m_tabArea; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutTabs();

    CIhmCtrlColorTab m_tab;
    std::optional<QRect> m_tabArea;
};
