// The message box on screen.
#pragma once

#include "app/MessageRoutine.h"

class QWidget;

class CQtMessagePresenter : public IMessagePresenter {
public:
    // `owner` gives the main window. A box that has an owner is parented to
    // the window in front (a modal dialog, else the active window), else to
    // the main window.
    explicit CQtMessagePresenter(std::function<QWidget*()> owner) : m_owner(std::move(owner)) {}
    int Show(const Box& box) override;

private:
    QWidget* Owner(const Box& box) const;

    std::function<QWidget*()> m_owner;
};
