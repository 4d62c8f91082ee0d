// The cam block's page: a program of 1 to 50 steps, each the states of the
// outputs S1..S8, shown in a grid whose cells of the steps in use toggle on
// a click; the parameters are read and written by position.
#pragma once

#include <array>

#include <QAbstractScrollArea>
#include <QTimer>

#include "param/IhmParamFormPage.h"

class CIhmParamCamBloc;

// Header row and 50 step rows of 9 columns (position, S1..S8), painted by
// hand; rows beyond the steps in use are dark grey and take no click.
class CIhmParamGridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    static constexpr int kItems = 51;
    static constexpr std::uint32_t kHeaderColour = 0xC0C0C0;
    static constexpr std::uint32_t kUnusedColour = 0x808080;
    static constexpr int kTextMargin = 8;

    CIhmParamGridCtrl(CIhmParamCamBloc& owner, QWidget* parent);
    void SetStepsInUse(int steps);
    int GetStepsInUse() const { return m_stepsInUse; }
    void SetClicksAllowed(bool allowed) { m_clicksAllowed = allowed; }
    int RowHeight() const;
    // The position column holds its heading whole; the eight output columns
    // share the rest alike.
    int ColumnLeft(int column) const;
    int ColumnWidth(int column) const { return ColumnLeft(column + 1) - ColumnLeft(column); }
    // The column under x in the viewport, or -1.
    int ColumnAt(int x) const;
    int TopIndex() const;
    // The point of the middle of a cell, for the viewport.
    QPoint CellCentre(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollRange();
    int FirstColumnWidth() const;
    static QString Heading(int column);

    CIhmParamCamBloc& m_owner;
    // The width the position column's heading needs, margins included.
    int m_positionWidth = 0;
    int m_stepsInUse = 1;
    bool m_clicksAllowed = false;
};

class CIhmParamCamBloc : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kSteps = 50;
    static constexpr int kCountEdit = 8456;
    static constexpr int kCountSpin = 1176;
    static constexpr int kRetention = 1228;
    static constexpr int kGrid = 1037;
    static constexpr int kGuardMs = 800;

    CIhmParamCamBloc();
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // OK only keeps the count within 1..50.
    void OnOK() override;
    void OnCancel() override {}

    void ToggleCell(int step, int output) { steps[step] ^= 1 << output; }
    CIhmParamGridCtrl* Grid() const { return m_grid; }
    QTimer& GuardTimer() { return m_guard; }
    void OnGuardTick();

    std::array<int, kSteps> steps{};
    int count = 1;
    int retention = 0;

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    void OnCountChanged();

    CIhmParamGridCtrl* m_grid = nullptr;
    QTimer m_guard;
};
