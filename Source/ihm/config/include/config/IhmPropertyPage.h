// The base of the program configuration pages. A page keeps its values in
// members: the controls only mirror them once the page was first shown, so a
// page never shown gives back exactly what it was given. Cancel marks the
// page so that its last exchange checks nothing while the sheet closes.
#pragma once

#include "controls/IhmCtrlColorPropertyPage.h"

class QLabel;

namespace k52::ui {
class DataExchange;
}

class CIhmPropertyPage : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    explicit CIhmPropertyPage(int templateId = 0, std::uint32_t captionId = 0, QWidget* parent = nullptr);

    // The text number of the page's tab and caption.
    std::uint32_t CaptionNumber() const { return m_captionNumber; }
    bool IsCancelled() const { return m_cancelled != 0; }
    // The page's controls exist and show the members.
    bool IsWindowCreated() const { return m_created; }

    void PreparePage() override;
    bool OnSetActive() override;
    // Reads the controls back into the members, with their checks.
    bool OnKillActive() override;
    void OnCancel() override { m_cancelled = 1; }

protected:
    // Makes the page's controls (once, when the page first shows).
    virtual void CreateControls() {}
    // Called once after the controls exist, before the members move in.
    virtual void OnInitPage() {}
    // The first step of every page's exchange: true when it must return at
    // once (saving after Cancel).
    bool SkipExchange(const k52::ui::DataExchange& exchange) const;
    // Leaving a field reads the controls, so that its checks apply at once;
    // not when the field is left for the sheet's Cancel. False when a check
    // refused what the controls hold.
    bool ReadControlsOnLeavingField();
    // A refusal of the page's checks: the text with an exclamation icon.
    static void ShowRefusal(std::uint32_t text);
    // The system's information icon in a static of the page.
    static QLabel* InformationIcon(QWidget* parent);
    // An icon of the program's resources by number, centred in a static.
    static QLabel* ResourceIcon(std::uint32_t number, QWidget* parent);

private:
    std::uint32_t m_captionNumber;
    int m_cancelled = 0;
    bool m_created = false;
    bool m_controlsMade = false;
};
