// The floating simulation/debugging bar (0xE82C): the refresh period and the
// simulator's cycles per step as two spin fields, and the row of buttons of
// pause, power cut, the Time Prog event jump, the summary table and the
// analogue inputs. Its rows of 34 pixels follow the working mode: debugging
// has no cycles row.
#pragma once

#include <array>
#include <functional>

#include <QPointer>
#include <QWidget>

class CIhmK7Button;
class CIhmSpinButton;
class QLabel;
class QLineEdit;

class CIhmK5BarSimu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;
    static constexpr int kPeriodLabel = 1201;
    static constexpr int kCyclesLabel = 1202;
    static constexpr int kPeriodEdit = 1203;
    static constexpr int kCyclesEdit = 1205;
    static constexpr int kPeriodSpin = 1176;
    static constexpr int kCyclesSpin = 1177;
    static constexpr std::array<unsigned, 5> kButtons{1295, 1298, 2063, 2065, 2064};

    // The bar's values as the session settings hold them.
    struct Source {
        std::function<int()> period;
        std::function<int()> cycles;
    };

    CIhmK5BarSimu();

    // Builds the controls; `command` runs a button's command.
    void InitControls(std::function<void(unsigned)> command);
    // 0 without the bar's window; else each output whose spin exists gets
    // its position, and 1.
    int GetSimulationSettings(int* period, int* cycles) const;
    void SetSource(Source source) { m_source = std::move(source); }
    // Told whenever the person changes a value, by typing or by the arrows.
    void OnSettingsChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void RefreshSpins();
    // The mode (1 debugging) and program type (2 function blocks).
    void SetMode(int mode, int programType);
    void ShowControl(int id, bool show);
    // Lays the rows out; the row count.
    int RecalcLayout();
    int GetMode() const { return m_mode; }
    int DefaultHeight() const { return m_defaultHeight; }

    // The control of that id (spins, edits, labels, buttons), or null.
    QWidget* Control(int id) const;
    CIhmSpinButton* Spin(int id) const;

    // A button's state as the frame's commands give it.
    void UpdateButton(unsigned command, bool enabled, bool checked);
    // Told each time the person closes the bar holding this one; not when
    // the program hides it.
    void WatchBar(QWidget* bar, std::function<void()> closed);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int RowOf(int id) const;

    QPointer<QLabel> m_periodLabel;
    QPointer<QLabel> m_cyclesLabel;
    QPointer<QLineEdit> m_periodEdit;
    QPointer<QLineEdit> m_cyclesEdit;
    QPointer<CIhmSpinButton> m_periodSpin;
    QPointer<CIhmSpinButton> m_cyclesSpin;
    std::array<CIhmK7Button*, 5> m_buttons{};
    Source m_source;
    QPointer<QWidget> m_bar;
    std::function<void()> m_closed;
    std::function<void()> m_changed;
    bool m_refreshing = false;
    int m_mode = 0;
    int m_defaultHeight = 3 * kRowHeight;
};
