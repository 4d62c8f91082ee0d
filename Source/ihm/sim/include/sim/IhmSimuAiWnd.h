// The analogue inputs of a simulated program set by hand: one slider panel
// per analogue-input block, showing the physical value and the numeric value
// the program reads; every move writes the simulated input. The edit frame
// hosts the window (template 359); the panels scroll together, three at a
// time.
#pragma once

#include <array>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "controls/IhmSlider.h"
#include "fct/blocks/FctAnalogSlider.h"

class CFctBase;
class CFctBaseInAna;
class CIhmProjetDoc;

class CIhmEdit;
class CTransparentStatic;
class QScrollBar;

class CIhmSimuAiSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 92;
    static constexpr int kPositions = 1000;

    explicit CIhmSimuAiSlider(QWidget* parent = nullptr);
    void SetBlock(CFctBaseInAna* block, const QString& label);
    void SetScale(const AnalogScale& scale);
    void SetPosition(int position);
    int GetPosition() const;
    void UpdateTexts(int position);

    QString PhysicalText() const;
    QString NumericText() const;
    QColor NumericColour() const;
    bool IsTriggerShown() const;
    CIhmSlider* Slider() const { return m_slider; }

protected:
    // The grey gradient the slider's channel shows too.
    void paintEvent(QPaintEvent* event) override;

private:
    CFctBaseInAna* m_block = nullptr;
    AnalogScale m_scale;
    QLabel* m_group;
    CIhmSlider* m_slider;
    CTransparentStatic* m_unit;
    CTransparentStatic* m_output;
    CTransparentStatic* m_physicalMin;
    CTransparentStatic* m_physicalMax;
    CTransparentStatic* m_trigger;
    CTransparentStatic* m_numericMin;
    CTransparentStatic* m_numericMax;
    CIhmEdit* m_physical;
    CIhmEdit* m_numeric;
};

// Every panel's slider tells the window when it moved; the window then
// reads all the positions.
class CIhmSimuAiWnd : public QWidget, public ISliderListener {
    Q_OBJECT
public:
    static constexpr int kSlots = 48;
    static constexpr int kLineStep = 3;
    static constexpr int kPageStep = 12;
    // The simulable analogue inputs: voltage, 10-bit, 12-bit and current.
    static constexpr std::array<std::uint16_t, 4> kTypes{33, 88, 99, 106};

    explicit CIhmSimuAiWnd(QWidget* parent = nullptr);

    void FillFromProgram(CIhmProjetDoc& document);
    // One analogue input of the program: its block's interface, the panel's
    // title and the simulated channel.
    struct Input {
        CFctBaseInAna* analog = nullptr;
        QString label;
        int channel = 0;
    };
    // The panels of these inputs, or the message when there are none.
    void Fill(const std::vector<Input>& inputs);
    void RefreshSliders();
    void PollSliders();
    void OnSliderMoved() override { PollSliders(); }
    // Places the window over the middle of that frame.
    void CentreOn(const QWidget& frame);

    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    CIhmSimuAiSlider* Panel(int i) const { return m_panels[static_cast<std::size_t>(i)]; }
    QLabel* Message() const { return m_message; }
    int ContentHeight() const;
    int VisibleHeight() const;
    int ScrollRange() const;
    int Offset() const { return m_offset; }
    // Scrolling: lines and pages of the scroll bar, the thumb, the wheel.
    void ScrollBy(int delta);
    void ScrollToThumb(int position);
    QScrollBar* ScrollBar() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Slot {
        CFctBaseInAna* analog = nullptr;
        int channel = 0;
        int written = 0;
    };
    void Clear();
    void MoveView(int offset);
    // A fixed width; a height between the first panels and all of them.
    void ApplySizeLimits(int width);

    QWidget* m_view;
    QScrollBar* m_scroll;
    QPointer<QLabel> m_message;
    std::vector<CIhmSimuAiSlider*> m_panels;
    std::vector<Slot> m_slots;
    int m_offset = 0;
    int m_range = 0;
};
