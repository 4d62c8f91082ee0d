// The value page of a block with numeric outputs: each output's live value,
// refreshed on a timer, and the values the user types to force. A row being
// edited is marked and no longer refreshed; only marked rows are forced.
#pragma once

#include <vector>

#include <QTimer>

#include "param/GridCtrl.h"
#include "param/IhmPropPage.h"

class CIhmValeurFbd : public CIhmValeurPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 450;
    static constexpr int kGrid = 8717;
    static constexpr int kHeaderHeight = 18;
    static constexpr int kColumnMark = 1;
    static constexpr int kColumnLabel = 2;
    static constexpr int kColumnValue = 3;
    static constexpr std::uint32_t kTextNotInteger = 37077;
    static constexpr std::uint32_t kTextRange = 37657;

    explicit CIhmValeurFbd(QWidget* parent = nullptr);

    void StoreValues(OutputValueBlock& values) override;
    // Checks every row: a signed integer within the output's range.
    int CheckParams() override;
    void OnOK() override;
    // Cancel stops the refresh too.
    void OnCancel() override;

    // Rewrites the value of every unmarked row (the refresh timer's handler).
    void OnTimer();
    CGridCtrl* Grid() const { return m_grid; }
    QTimer& RefreshTimer() { return m_timer; }
    // The outputs the rows list, in output order.
    const std::vector<int>& Outputs() const { return m_outputs; }
    bool IsMarked(int row) const;

protected:
    void OnInitDialog() override;

private:
    void BuildGrid();
    void SetMarked(int row, bool marked);
    bool CheckRows();

    CGridCtrl* m_grid;
    QTimer m_timer;
    std::vector<int> m_outputs;
};

// The refresh period of live values: the active documents' setting (300 ms
// when debugging a function-block program, else 100 ms).
int ValueRefreshPeriod();
// A typed value: digits with one optional leading "-" (empty reads 0);
// false for anything else. Values too long for 64 bits read as the largest
// of their sign, which every output range refuses.
bool ParseTypedValue(const QString& text, std::int64_t& value);
