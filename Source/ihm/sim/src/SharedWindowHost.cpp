/*
 * A guest window is lent to one host at a time: it sits in the layout of the host built or shown
 * last, and its parent widget alone tells which host that is.
 */
#include "sim/SharedWindowHost.h"

#include <QVBoxLayout>

CSharedWindowHost::CSharedWindowHost(QWidget* guest, int childId, const QString& name, QWidget* parent)
    : QWidget(parent), m_guest(guest)
{
    setObjectName(name);
    setProperty("k52ChildId", childId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_guest)
        setMinimumSize(m_guest->sizeHint().expandedTo(m_guest->minimumSize()).expandedTo(QSize(120, 40)));
    else
        setMinimumSize(120, 40);
    TakeGuest();
}

CSharedWindowHost::~CSharedWindowHost()
{
    // Before QWidget deletes its children: the guest is not ours to delete.
    if (HoldsGuest()) {
        // Without a parent the guest is out of this widget's child list; one already taken by
        // another host is left alone.
        m_guest->hide();
        m_guest->setParent(nullptr);
    }
}

bool CSharedWindowHost::HoldsGuest() const
{
    return m_guest && m_guest->parentWidget() == this;
}

void CSharedWindowHost::TakeGuest()
{
    if (!m_guest || HoldsGuest())
        return;
    // Adding it to the layout reparents it here.
    layout()->addWidget(m_guest);
    m_guest->show();
}

void CSharedWindowHost::showEvent(QShowEvent* event)
{
    // The frame shown last shows the window.
    TakeGuest();
    QWidget::showEvent(event);
}
