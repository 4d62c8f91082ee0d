// The progress bar of the transfer and firmware dialogs: a dark bar with a
// percentage label that reads white over the bar and black beside it.
#pragma once

#include <cstdint>

#include <QColor>
#include <QFont>
#include <QWidget>

class CIhmCtrlProgress : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kBarColour{0, 44, 99};
    static inline const QColor kBackgroundColour{0xC6, 0xC6, 0xC6};

    explicit CIhmCtrlProgress(QWidget* parent = nullptr);

    // Only the first maximum above 0 is kept; 1.
    int InitRange(std::uint32_t maximum);
    // The position, at most the maximum; the caller repaints.
    void SetPos(std::uint32_t position);
    std::uint32_t GetPos() const { return m_position; }
    std::uint32_t GetMaximum() const { return m_maximum; }
    bool IsRangeSet() const { return m_rangeSet; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_maximum = 0;
    std::uint32_t m_position = 0;
    bool m_rangeSet = false;
    QFont m_labelFont;
};
