// The caption of a bar that only floats: its title and a close box, across
// the bar's top, or along its left side with the title read upwards, as the
// toolkit draws a side caption. The mouse goes through to the bar, which
// moves with it.
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace k52::ui {

class ControlBar;

class FloatingCaption : public QWidget {
public:
    explicit FloatingCaption(ControlBar& bar);

    void SetAcross(bool across);
    // The length along the caption that shows the whole title and the close box.
    int WholeLength() const;

    QSize sizeHint() const override;
    // The close box alone: the toolkit widens a bar to its caption's least
    // length, and one too narrow for any title keeps its width.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    int Margin() const;
    bool Closable() const;
    int CloseRoom() const;
    int Thickness() const;
    QSize Oriented(int length) const;
    // All but the margins and the close box, which ends the caption on the
    // right, or starts it at the top.
    QRect TitleRoom() const;
    void Arrange();

    ControlBar& m_bar;
    QLabel* m_title;
    QToolButton* m_close;
    bool m_across = true;
};

}  // namespace k52::ui
