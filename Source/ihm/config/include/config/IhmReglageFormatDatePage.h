// The "Format de la date" page: the order of day, month and year, and for a
// controller whose clock changes between summer and winter time, whether it
// does and on which Sunday of which month, with two preset zones.
#pragma once

#include <array>
#include <cstdint>

#include "config/IhmPropertyPage.h"

class CIhmReglageFormatDatePage : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2042;
    static constexpr std::uint32_t kCaption = 36295;
    // Shift, zone, summer month and Sunday, winter month and Sunday.
    using SummerTimeRecord = std::array<std::uint8_t, 6>;
    enum Zone : int { kNoChange = 0, kEurope = 1, kUsa = 2, kOthers = 3 };

    explicit CIhmReglageFormatDatePage(QWidget* parent = nullptr);

    void LoadSettings(const SummerTimeRecord& record, int dateFormat);
    void StoreSettings(SummerTimeRecord& record, int& dateFormat) const;

    int m_dateFormat = -1;  // 0 day/month/year, 1 month/day/year, 2 year/month/day
    int m_changeEnabled = 0;
    int m_zone = kNoChange;
    // List positions: months from 0 = January, Sundays from 0 = first to
    // 4 = last; -1 when none.
    int m_summerMonth = -1;
    int m_summerSunday = -1;
    int m_winterMonth = -1;
    int m_winterSunday = -1;
    int m_changeSupported = 0;

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyEnableRule();
    void ApplyZoneRule();
    void ChooseZone(int position);
    void ShowDates();

    bool m_initialised = false;
};
