// The message box on screen.
#pragma once

#include "app/MessageRoutine.h"

class QWidget;

class CQtMessagePresenter : public IMessagePresenter {
public:
    // `owner` gives the window that owns the boxes (the main window).
    explicit CQtMessagePresenter(std::function<QWidget*()> owner) : m_owner(std::move(owner)) {}
    int Show(const Box& box) override;

private:
    std::function<QWidget*()> m_owner;
};
