// A place in a frame for a window the workshop keeps once for all frames
// (the simulated clock): the host lends it its room while it is shown and
// gives it back, hidden and without parent, when it goes. The frame's bar
// owns the host; the workshop keeps owning the window.
#pragma once

#include <QPointer>
#include <QWidget>

class CSharedWindowHost : public QWidget {
    Q_OBJECT
public:
    // `guest` may be null: the host is then an empty window with its id.
    CSharedWindowHost(QWidget* guest, int childId, const QString& name, QWidget* parent = nullptr);
    ~CSharedWindowHost() override;

    QWidget* Guest() const { return m_guest; }
    // Whether the guest is in this host now (another host may have taken it).
    bool HoldsGuest() const;
    // Moves the guest here, from wherever it is.
    void TakeGuest();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_guest;
};
