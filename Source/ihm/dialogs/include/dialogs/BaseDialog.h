// The roots of the program's dialogs: CBaseDialog, and CIhmDlgHelp with its
// Help button (control 9) and the cancel flag that is set as soon as the
// user presses Cancel (control 2).
#pragma once

#include <cstdint>

#include <QEvent>

#include "platform/ui/Dialog.h"

class CBaseDialog : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kDefaultTemplate = 2073;
    explicit CBaseDialog(QWidget* parent = nullptr) : CBaseDialog(kDefaultTemplate, parent) {}
    CBaseDialog(int templateId, QWidget* parent) : k52::ui::Dialog(templateId, parent) {}
};

class CIhmDlgHelp : public CBaseDialog {
    Q_OBJECT
public:
    explicit CIhmDlgHelp(QWidget* parent = nullptr) : CBaseDialog(parent) {}
    CIhmDlgHelp(int templateId, QWidget* parent) : CBaseDialog(templateId, parent) {}

    std::int32_t GetHelpId() const { return m_helpId; }
    void SetHelpId(std::int32_t id) { m_helpId = id; }
    // A dialog whose help button is not control 9 names it here.
    void SetHelpButton(int id) { m_helpButton = id; }
    bool IsCancelled() const { return m_cancelled != 0; }

    bool OnCommand(int id) override;
    // Opens the help topic of the dialog (its contents for id 0) through the
    // main frame; nothing without one.
    virtual void OnHelp();
    // A mouse press reported to the dialog from one of its controls; a left
    // press on Cancel sets the cancel flag before the click is reported.
    virtual void OnParentNotify(QEvent::Type message, Qt::MouseButton button, const QPoint& dialogPoint);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    // True in a dialog that routes control presses to OnParentNotify.
    virtual bool RoutesParentNotify() const { return false; }
    // The first step of a derived dialog's data exchange: true when it must
    // return at once (saving on the way out through Cancel).
    bool SkipExchange(const k52::ui::DataExchange& exchange) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::int32_t m_helpId = 0;
    int m_helpButton = k52::ui::kIdHelp;
    std::int32_t m_cancelled = 0;
};
