// The instrumentation bar: the vertical black bar of eight buttons that
// records traces and plays scenarios (the frame handles their commands).
#pragma once

#include <cstdint>

#include "controls/IhmK7ToolBar.h"

class CIhmBarInstru : public CIhmK7ToolBar {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCmdPlay = 42012;
    static constexpr std::uint32_t kCmdRecord = 42013;
    static constexpr std::uint32_t kCmdPauseRecording = 42014;
    static constexpr std::uint32_t kCmdStopRecording = 42015;
    static constexpr std::uint32_t kCmdRecordingSettings = 42016;
    static constexpr std::uint32_t kCmdPauseScenario = 42018;
    static constexpr std::uint32_t kCmdStopScenario = 42019;
    static constexpr std::uint32_t kCmdScenarioSettings = 42020;
    static constexpr int kItemSize = 33;

    CIhmBarInstru();

    // The eight items, each with its picture and its command's texts.
    bool GetItemDefinitions(ToolBarItemMap& items) override;
};
