// The totaliser page: counting mode, time unit, setpoint (hours, minutes and
// seconds in unit "s"), retention and the locked flag. The external-setpoint
// block edits no setpoint.
#pragma once

#include "param/IhmParamFormPage.h"

class CIhmParamFbdTotalisateur : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kRetention = 7022;
    static constexpr int kPicture = 7021;
    static constexpr int kUnitList = 8644;
    static constexpr int kSetpointEdit = 7001;
    static constexpr int kSetpointSpin = 7004;
    static constexpr int kUnitCaption = 8608;
    static constexpr int kFirstModeRadio = 7013;  // At, Ht, T, Tt
    static constexpr int kHoursEdit = 8639;
    static constexpr int kMinutesEdit = 8640;
    static constexpr int kSecondsEdit = 1016;
    static constexpr int kHoursSpin = 8627;
    static constexpr int kMinutesSpin = 8628;
    static constexpr int kSecondsSpin = 8629;

    explicit CIhmParamFbdTotalisateur(int externalSetpoint = 0);
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // OK only re-reads the controls.
    void OnOK() override { UpdateData(true); }

    // Codes of the mode (At, Ht, T, Tt) and unit (s, 0.1 s, cycle, min) positions.
    static int ModeOfCode(int code);
    static int CodeOfMode(int mode);
    static int UnitOfCode(int code);
    static int CodeOfUnit(int unit);
    static constexpr std::uint32_t kModePictures[4] = {4095, 4098, 4097, 4096};

    // The hours and minutes limit what follows them, up to 9:06:07.
    void AdjustTimeBounds();

    int mode = 0;
    int unit = 0;
    int setpoint = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int retention = 1;
    int GetMinutesMaximum() const { return m_minutesMaximum; }
    int GetSecondsMaximum() const { return m_secondsMaximum; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    void OnClicked(int id) override;

private:
    void ShowByUnit();
    void ShowModePicture();

    int m_external;
    int m_minutesMaximum = 59;
    int m_secondsMaximum = 59;
};
