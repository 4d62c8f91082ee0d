// The settings that live between two runs in "Infos.env": the values, their
// defaults and the default print header and footer templates.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

// The main window's placement record as the file stores it: eleven 32-bit
// values, 44 bytes.
struct WindowPlacement {
    std::int32_t length = 44;
    std::int32_t flags = 0;
    std::int32_t showCommand = 1;  // 0 hidden, 1 normal, 2 minimised, 3 maximised
    std::int32_t minX = -1, minY = -1;
    std::int32_t maxX = -1, maxY = -1;
    std::int32_t left = 4, top = 9, right = 1028, bottom = 763;

    bool operator==(const WindowPlacement&) const = default;
};

inline constexpr int kHeaderFooterCount = 6;

struct CSessionSettings {
    QString userFolder;      // default: the data folder + "K7User/"
    QString serialPort;      // of the connection kept for no document
    WindowPlacement placement;
    bool simulationBarShown = true;
    bool showCompileResults = false;
    std::uint32_t controllerLanguage = 1;
    bool controllerLanguageOption = true;
    std::uint32_t thirdLanguage = 1;
    bool thirdLanguageOption = true;
    bool showBeginnerDialog = true;
    bool startSimulationPaused = false;
    std::uint16_t refreshPeriod = 100;
    std::uint16_t debugRefreshPeriod = 300;
    std::uint16_t simuCyclesPerStep = 10;
    std::uint32_t simuRunsPerRefresh = 1;
    bool showRefreshPeriod = false;
    std::uint32_t reserved23 = 0;
    std::array<QString, kHeaderFooterCount> templates;

    bool operator==(const CSessionSettings&) const = default;
};


// The default of template `index` (0 to 5; "???" otherwise). Template 0 is
// the picture token of "Logo.bmp" in the program folder when the file can
// be opened or only its rights refuse it; on any other failure `fileError`
// receives the reason and the template stays as it was.
void GetDefaultHeaderFooter(QString& templateText, int index, const QString& programFolder,
                            QString* fileError = nullptr);

// The older date and time tokens become the print date and time tokens.
QString MigrateOldPrintTokens(QString templateText);
