// The pages of the timer blocks: the unit of their presets, the presets
// edited as one number or as hours, minutes and seconds, and each timer's
// function choices. Presets live in the block's parameter outputs.
#pragma once

#include <vector>

#include "param/HmsPeriod.h"
#include "param/IhmPropPage.h"

class QGridLayout;
class QComboBox;
class QButtonGroup;

// The controls of one preset: a single value with its spin, range and unit
// labels, or three H:M:S edits with spins and captions. A zero id is absent.
struct TimerPresetIds {
    int single = 0;
    int singleSpin = 0;
    int rangeLabel = 0;
    int unitLabel = 0;
    int hours = 0;
    int hoursSpin = 0;
    int minutes = 0;
    int minutesSpin = 0;
    int seconds = 0;
    int secondsSpin = 0;
    int hoursLabel = 0;
    int minutesLabel = 0;
    int secondsLabel = 0;
};

struct TimerPreset {
    TimerPreset() = default;
    TimerPreset(const TimerPresetIds& presetIds, const char* outputName, int smallest = 0)
        : ids(presetIds), output(outputName), lowest(smallest)
    {
    }

    TimerPresetIds ids;
    const char* output = nullptr;  // the parameter output holding it
    // The smallest value: 1 for durations that must not be empty.
    int lowest = 0;
    int value = 0;
    Hms hms;

    bool IsSingleOnly() const { return ids.hours == 0; }
};

// What the timer pages share: the unit list, the retention and
// modification-allowed boxes, radio groups and the presets.
class CIhmParamTimerPage : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTextRetention = 36350;
    static constexpr std::uint32_t kTextRange = 37657;
    // The unit list and the modification box of every page but the
    // second generation's.
    static constexpr int kUnitList = 8644;
    static constexpr int kLocked = 8604;

    using CIhmParamPropPage::CIhmParamPropPage;

    int UnitIndex() const { return m_unitIndex; }
    int Retention() const { return m_retention; }
    int ModificationAllowed() const { return m_modificationAllowed; }
    // A value out of its bounds keeps the dialog open: the check runs the
    // saving exchange, which shows the range message.
    int CheckParams() override;
    void OnOK() override;

protected:
    QComboBox* AddUnitList(QGridLayout& grid, int row, int listId, int labelId, std::uint32_t labelText);
    void AddCheck(QGridLayout& grid, int row, int id, std::uint32_t text);
    QButtonGroup* AddRadios(QGridLayout& grid, int row, const std::vector<int>& ids,
                            const std::vector<std::uint32_t>& texts);
    void AddCaption(QGridLayout& grid, int row, int column, int id, std::uint32_t text);
    // A picture of the resources beside the radio of `row`, drawn in `width` x `height`.
    void AddPicture(QGridLayout& grid, int row, int id, std::uint32_t bitmap, int width, int height);
    void AddPreset(QGridLayout& grid, int row, TimerPreset& preset);
    // The spin's range, acceleration, wrap and range label.
    void SetupSpin(int spinId, int labelId, int minimum, int maximum, bool wrap);

    void LoadPreset(TimerPreset& preset, const ParamBlock& params, bool split);
    void StorePreset(TimerPreset& preset, ParamBlock& params, bool join) const;
    // False (after the range message) when a typed value is out of bounds.
    bool ExchangePreset(TimerPreset& preset, bool save);
    void ShowPresetByUnit(const TimerPreset& preset);
    void ShowControl(int id, bool shown);
    void EnableControl(int id, bool enabled);

    static int RadioIndex(const QButtonGroup* group);
    static void CheckRadio(QButtonGroup* group, int index);
    // The unit list is shown from the unit index but never read by the
    // saving exchange; TakeChosenUnit copies its choice after a change.
    bool ExchangeUnitAndChecks(bool save, int unitListId, int retentionId, int lockedId);
    void TakeChosenUnit(int unitListId);

    int m_unitIndex = 0;
    int m_retention = 1;
};

// The second-generation flasher (mode 0) and on/off delay (mode 1).
class CIhmParamFbdTimer2 : public CIhmParamTimerPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 447;
    static constexpr int kUnitList = 8614;
    static constexpr int kRetention = 8615;
    static constexpr int kLocked = 8616;
    static constexpr int kFlashModes[] = {8617, 8618, 8619};
    static constexpr int kStarts[] = {8624, 8625};
    static constexpr int kOutputGroup = 8620;

    explicit CIhmParamFbdTimer2(int mode = 0, QWidget* parent = nullptr);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    virtual void RefreshFromControls();

    int FlashMode() const { return m_flashMode; }
    int Start() const { return m_start; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    int m_mode;
    int m_flashMode = 0;
    int m_start = 0;
    QButtonGroup* m_flashGroup;
    QButtonGroup* m_startGroup;
};

// On delay and off delay.
class CIhmParamFbdTimerAc : public CIhmParamTimerPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2021;
    static constexpr int kRetention = 8649;

    explicit CIhmParamFbdTimerAc(QWidget* parent = nullptr);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    const TimerPreset& OnDelay() const { return m_on; }
    const TimerPreset& OffDelay() const { return m_off; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnUnitChanged();
    TimerPreset m_on;
    TimerPreset m_off;
};

// The B/H timer (mode 0) and its second generation, which has no preset (mode 1).
class CIhmParamFbdTimerBh : public CIhmParamTimerPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2015;
    static constexpr int kRetention = 1228;
    static constexpr int kFunctions[] = {1011, 1012};
    static constexpr int kOnTimeStatic = 1284;

    explicit CIhmParamFbdTimerBh(int mode = 0, QWidget* parent = nullptr);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    const TimerPreset& Preset() const { return m_preset; }
    int Function() const { return m_function; }
    // Four steps {0 s: 1, 2 s: 10, 3 s: 20, 4 s: 50}, the range and its label.
    virtual void SetupSpin(int spinId, int labelId, int minimum, int maximum);

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnUnitChanged();
    int m_mode;
    int m_function = -1;
    TimerPreset m_preset;
    QButtonGroup* m_functionGroup;
};

// The pulse on an edge of the input.
class CIhmParamFbdTimerBw : public CIhmParamTimerPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2022;
    static constexpr int kEdges[] = {34027, 34028, 34029};

    explicit CIhmParamFbdTimerBw(QWidget* parent = nullptr);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int Edge() const { return m_edge; }

protected:
    bool DoDataExchange(bool save) override;

private:
    int m_edge = -1;
    QButtonGroup* m_edgeGroup;
};

// The flasher: on and off times, then a number of flashes, a duration or
// continuous flashing.
class CIhmParamFbdTimerLi : public CIhmParamTimerPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2014;
    static constexpr int kRetention = 8649;
    static constexpr int kStarts[] = {8654, 8655};
    static constexpr int kFlashModes[] = {8651, 8652, 8653};

    explicit CIhmParamFbdTimerLi(QWidget* parent = nullptr);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    const TimerPreset& OnTime() const { return m_on; }
    const TimerPreset& OffTime() const { return m_off; }
    const TimerPreset& Duration() const { return m_duration; }
    const TimerPreset& Count() const { return m_count; }
    int FlashMode() const { return m_flashMode; }
    int Start() const { return m_start; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void OnUnitChanged();
    void ShowAndEnable();
    int m_start = 0;
    int m_flashMode = 0;
    TimerPreset m_on;
    TimerPreset m_off;
    TimerPreset m_duration;
    TimerPreset m_count;
    QButtonGroup* m_startGroup;
    QButtonGroup* m_flashGroup;
};
