// Message boxes as the workshop shows them, for tests of windows: the shell's
// routine and its Qt presenter, each box a modal window that takes the
// keyboard from the window beneath it. Each box is answered with Return (its
// default button) once it has the keyboard, after the window beneath has
// seen it go; the texts are recorded in order.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include "app/MessageRoutine.h"
#include "app/QtMessagePresenter.h"

class ScreenMessageBoxes : public QObject {
public:
    ScreenMessageBoxes()
        : m_presenter(*this),
          m_host(m_presenter, {[] { return true; }, [] { return false; }, [] { return QStringLiteral("vexa soft"); }}),
          m_scope(m_host)
    {
        qApp->installEventFilter(this);
    }
    ~ScreenMessageBoxes() override { qApp->removeEventFilter(this); }

    const QStringList& Shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QPointer<QMessageBox> answered(box);
                QMetaObject::invokeMethod(
                    box, [answered] {
                        if (answered)
                            QTest::keyClick(answered, Qt::Key_Return);
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    class Presenter : public CQtMessagePresenter {
    public:
        explicit Presenter(ScreenMessageBoxes& owner)
            : CQtMessagePresenter([] { return QApplication::activeWindow(); }), m_owner(owner)
        {
        }
        int Show(const Box& box) override
        {
            m_owner.m_shown << box.text;
            return CQtMessagePresenter::Show(box);
        }

    private:
        ScreenMessageBoxes& m_owner;
    };

    QStringList m_shown;
    Presenter m_presenter;
    CShellMessageHost m_host;
    k52::platform::MessageHostScope m_scope;
};
