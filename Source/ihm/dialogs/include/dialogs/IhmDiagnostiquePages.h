// The hardware, application and modem pages of the controller diagnostic
// sheet. They read the sheet's identification and program image; the
// application and modem pages have the sheet read the program first.
#pragma once

#include "controls/IhmCtrlColorPropertyPage.h"

// Presents what a connected controller reports on three property pages, each bound at construction
// to the diagnostic sheet whose data they share. Control enters a page through OnSetActive, and
// each has its own private Fill and its own filled flag, so the state of one says nothing about
// another. The identification and the program bytes stay in the sheet; the pages declare no copy
// of them.
class CIhmDiagnostiqueSheet;

class CIhmDiagnostiqueMaterielPage : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2044;
    static constexpr int kRunState = 8134;
    static constexpr int kErrorCode = 8133;
    static constexpr int kController = 8130;
    static constexpr int kHardware = 8481;
    // Unique only within this page: the extension page of the controller choice also uses 8579,
    // for a place button.
    static constexpr int kBoot = 8579;
    static constexpr int kBootLoader = 8581;
    static constexpr int kInputs = 8131;
    static constexpr int kOutputs = 8132;
    static constexpr int kProgramming = 8137;
    static constexpr int kSoftware = 8138;
    static constexpr int kExtensions = 1157;

    explicit CIhmDiagnostiqueMaterielPage(CIhmDiagnostiqueSheet& sheet);
    bool OnSetActive() override;

private:
    void Fill();
    // Not owned and fixed for the page's life, so the sheet must outlive every use of it.
    CIhmDiagnostiqueSheet& m_sheet;
    bool m_filled = false;
};

class CIhmDiagnostiqueApplicationPage : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2045;
    static constexpr int kProject = 8483;
    static constexpr int kVersion = 8485;
    static constexpr int kAuthor = 8487;
    static constexpr int kFrontPanel = 8489;
    static constexpr int kCycle = 8491;
    static constexpr int kWatchdog = 8493;
    static constexpr int kInputFilter = 8495;
    static constexpr int kPassword = 8135;
    static constexpr int kMemory = 1156;
    static constexpr int kLadderCaption = 36032;
    static constexpr int kLadderLabel = 8496;
    static constexpr int kLadderValue = 8498;
    static constexpr int kLadderGrid = 8536;

    explicit CIhmDiagnostiqueApplicationPage(CIhmDiagnostiqueSheet& sheet);
    bool OnSetActive() override;

private:
    // ReadApplication returns nothing, and the sheet's image starts as an empty vector, so its
    // size matters before any byte is indexed.
    void Fill();
    void FillMemory();
    CIhmDiagnostiqueSheet& m_sheet;
    bool m_filled = false;
};

class CIhmDiagnostiqueGPRSPage : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 541;
    static constexpr int kPlmn = 2136;
    static constexpr int kSignal = 2137;
    static constexpr int kImei = 2138;
    static constexpr int kMsisdn = 2139;

    explicit CIhmDiagnostiqueGPRSPage(CIhmDiagnostiqueSheet& sheet);
    bool OnSetActive() override;

private:
    void Fill();
    CIhmDiagnostiqueSheet& m_sheet;
    // False in each new page; another sheet needs new pages, so it starts unfilled.
    bool m_filled = false;
};
