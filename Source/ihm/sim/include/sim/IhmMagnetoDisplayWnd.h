// The simulated clock's date display: the date in dot-matrix digits under
// the labels of its fields, and the run state's icon.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <vector>

class CIhmMagnetoDisplayWnd : public QWidget {
    Q_OBJECT
public:
    enum RunState { kStopped = 0, kRunning = 1, kPaused = 2, kFastForward = 3, kRewind = 4, kPowerCut = 5 };
    static constexpr int kGlyphWidth = 16;
    static constexpr int kGlyphHeight = 20;
    static constexpr int kGlyphTop = 28;

    explicit CIhmMagnetoDisplayWnd(QWidget* parent = nullptr);

    void SetDate(const QDateTime& date);
    QDateTime GetDate() const { return m_date; }
    void SetRunState() { SetState(kRunning); }
    void SetStopState() { SetState(kStopped); }
    void TogglePause() { SetState(m_state == kPaused ? kRunning : kPaused); }
    void TogglePowerCut() { SetState(m_state == kPowerCut ? kRunning : kPowerCut); }
    int GetRunState() const { return m_state; }
    // 0 day/month/year, 1 month/day/year, 2 year/month/day; others ignored.
    void SetDateFormat(int format);
    int GetDateFormat() const { return m_format; }

    // The tick's drawing: only the characters that changed since the text
    // last drawn; the number drawn.
    int DrawDate();
    QString DrawnText() const { return m_drawn; }
    // The labels in the order of the date format.
    QStringList Labels() const;

    // The glyph of a character (digits, A-Z, ':', '.', space, '/'), or -1.
    static int GlyphIndex(QChar character);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetState(int state);
    // Draws the characters of `text` that differ from `before` (all when
    // `before` is empty), last to first; the number drawn.
    int DrawCharacters(QPainter& painter, const QString& text, const QString& before);

    QDateTime m_date;
    QString m_drawn;
    QImage m_surface;
    std::vector<QImage> m_glyphs;
    std::vector<QImage> m_icons;
    int m_format = 0;
    int m_state = kStopped;
};

// "dd/mm/yy hh:mm:ss" in the order of the format, the year in four digits.
QString FormatDateText(int format, const QDateTime& date);
