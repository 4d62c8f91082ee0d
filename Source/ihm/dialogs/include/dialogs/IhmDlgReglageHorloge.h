// The target's clock: date, time and drift edited and written to the
// controller or the simulator with the write button; OK and Cancel write
// nothing.
#pragma once

#include <cstdint>

#include <QDate>

#include "dialogs/BaseDialog.h"
#include "dialogs/ClockOrders.h"

class CIhmDlgReglageHorloge : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2055;
    static constexpr int kHour = 8120;
    static constexpr int kMinute = 8124;
    static constexpr int kSecond = 8128;
    static constexpr int kDate = 1073;
    static constexpr int kDrift = 1126;
    static constexpr int kWrite = 12321;
    static constexpr int kHelpButton = 57670;

    // The orders are not owned and outlive the dialog.
    CIhmDlgReglageHorloge(int destination, IClockOrders& orders, QWidget* parent = nullptr);

    // The record read from the target; its other bytes go back unchanged.
    void SetClock(const ClockRecord& clock);
    // The program's date format: 0 day first, 1 month first, 2 year first.
    void SetMode(int format);
    bool OnCommand(int id) override;

    std::int32_t m_nHour = 0;
    std::int32_t m_nMinute = 0;
    std::int32_t m_nSecond = 0;
    std::int32_t m_nDrift = 0;
    std::int32_t m_nYear = 0;
    std::int32_t m_nMonth = 0;
    std::int32_t m_nDay = 0;
    QDate m_Date;
    std::int32_t m_nDestinataire;
    std::int32_t m_bReady = 0;
    std::int32_t m_nDateFormat = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetPickerDate();
    void OnTimeChanged();
    void OnDateChanged();
    void OnWrite();

    IClockOrders& m_orders;
    ClockRecord m_record{};
};

// The clock command's dialog over the main window: the clock read from the
// target at `destination` and the program's date format; the user's writes go
// through `orders`. The dialog's result.
int RunClockDialog(int destination, IClockOrders& orders, const ClockRecord& clock, int dateFormat);
