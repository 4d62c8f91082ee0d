// The data-log sending page: inside messages or as an archived file, and for
// a file on trigger or periodically, every few weeks, days, hours (and
// minutes in automation-server mode), at most 31 days. It edits the
// daughter-board image's data-log modes and period when the command stores
// it after OK.
#pragma once

#include "CarteFilleRecords.h"
#include "config/IhmDlgConfigCommPageBase.h"

// A period in weeks, days, hours and minutes.
struct DatalogPeriod {
    unsigned weeks = 0;
    unsigned days = 0;
    unsigned hours = 0;
    unsigned minutes = 0;
    bool operator==(const DatalogPeriod&) const = default;
};

// What the period rule leaves the up-down controls.
struct DatalogPeriodRanges {
    unsigned daysMax = 31;
    unsigned hoursMin = 0, hoursMax = 23;
    unsigned minutesMin = 0, minutesMax = 59;
};

inline constexpr std::uint32_t kDatalogMaxMinutes = 44640;  // 31 days
DatalogPeriod SplitDatalogPeriod(std::uint32_t minutes);
std::uint32_t JoinDatalogPeriod(const DatalogPeriod& period);
// The bounds (at most 4 weeks, 31 days in all, 23 hours, 59 minutes, and
// nothing beyond 31 days); with `zeroRule` an empty period becomes one hour
// (one minute in automation-server mode). True when exactly one of the four
// values was lowered.
bool ApplyDatalogPeriodRule(DatalogPeriod& period, bool automation, bool zeroRule, DatalogPeriodRanges* ranges = nullptr);

class CIhmDlgConfigCommDataLog : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2248;
    enum : int {
        kInMessage = 8780,
        kToFile,
        kFileLabel,
        kFileName,
        kFilePattern,
        kTriggerLabel,
        kTriggered,
        kPeriodic,
        kPeriodLabel,
        kWeeks,
        kWeeksSpin,
        kWeeksLabel,
        kDays,
        kDaysSpin,
        kDaysLabel,
        kHours,
        kHoursSpin,
        kHoursLabel,
        kMinutes,
        kMinutesSpin,
        kMinutesLabel,
        kMaximum,
    };

    explicit CIhmDlgConfigCommDataLog(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override;

    const DatalogSettings& Copy() const { return m_copy; }

    int m_sendMode = 0;  // 0 inside messages, 1 file
    int m_trigger = 1;   // 0 on trigger, 1 periodic
    DatalogPeriod m_period;

    bool OnCommand(int id) override;
    // A field of the period was left: the rule, with its message.
    void OnPeriodFieldLeft();
    // An up-down control moved: the rule applies silently.
    void OnPeriodSpinMoved();

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyRule(bool tell);
    void ApplyEnablingRule();
    bool IsAutomation() const;

    DatalogSettings m_copy{};
    bool m_telling = false;
};
