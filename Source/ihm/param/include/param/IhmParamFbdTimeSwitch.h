// The time switch's pages. The summary page owns the block's cams: it loads
// them from the block's cells, lists them, deletes and renumbers them and
// writes them back. The date page edits one cam at a time and writes every
// change into it at once. The summary page also works without a window, to
// carry the cams of one time switch into another.
#pragma once

#include <memory>
#include <vector>

#include "fct/FctTimeProg.h"
#include "param/IhmPropPage.h"

class CIhmCtrlList;
class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QTreeWidgetItem;

// One cam: number, kind (0 dated, 1 weekly), year - 2000, day, month,
// weeks, days, hour, minute (`values`), type (0 annual, 1 monthly, 2 single
// date, 3 weekly) and on.
using CIhmParamFbdTimeSwTaquet = TimeProgEntry;

class CIhmParamFbdTimeSwitch : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2031;
    static constexpr int kList = 1218;
    static constexpr int kDeleteButton = 34091;
    static constexpr int kRenumberButton = 34092;
    static constexpr int kColumns = 5;
    static constexpr std::uint32_t kTextSelectFirst = 36206;
    static constexpr std::uint32_t kTextNumberUsed = 37208;

    explicit CIhmParamFbdTimeSwitch(QWidget* parent = nullptr);
    ~CIhmParamFbdTimeSwitch() override;

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // The copy state: the page stores as in edition.
    void SetState(int state) override;
    void SetDocMode(int mode) { m_docMode = mode; }
    void OnOK() override { UpdateData(true); }
    // The date page may have changed the cams since the list was made.
    bool OnSetActive() override;

    // The cams, in list order.
    const std::vector<std::unique_ptr<CIhmParamFbdTimeSwTaquet>>& Cams() const { return m_cams; }
    int ModificationAllowed() const { return m_modificationAllowed; }
    void SetModificationAllowed(int allowed) { m_modificationAllowed = allowed; }
    const QString& RememberedCamText() const { return m_camText; }

    // What the date page asks.
    CIhmParamFbdTimeSwTaquet* FindCam(int number) const;
    // The lowest number no cam uses; -1 when all are used.
    int NextFreeCamNumber() const;
    CIhmParamFbdTimeSwTaquet* NewCam(int number);
    void DeleteCamByNumber(int number);
    void FillCamCombo(QComboBox& combo) const;
    void ShowCamCombo(bool shown, QComboBox& combo) const;
    CIhmParamFbdTimeSwTaquet* SelectCamByText(const QString& text, const QComboBox* combo);
    // 0..50 from "", "7", "t7", "T07"...; -1 (after the range message) otherwise.
    int ParseCamNumber(const QString& text) const;
    // The highest cam number of the document: 50 in a function-block program, else 7.
    static int LastCamNumber();

    // The list's commands and notifications.
    void OnDelete();
    void OnRenumber();
    void OnEndLabelEdit(QTreeWidgetItem* row, const QString& text);
    void OnColumnClick(int column);
    void OnDoubleClick(QTreeWidgetItem* row);
    CIhmCtrlList* List() const { return m_list; }

signals:
    // A cam about to be freed: a page that shows it lets it go.
    void CamDeleted(const CIhmParamFbdTimeSwTaquet* cam);

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRow(CIhmParamFbdTimeSwTaquet& cam);
    void RefreshRow(QTreeWidgetItem& row) const;
    void FitColumns();
    static CIhmParamFbdTimeSwTaquet* CamOf(const QTreeWidgetItem& row);

    CIhmCtrlList* m_list;
    std::vector<std::unique_ptr<CIhmParamFbdTimeSwTaquet>> m_cams;
    QString m_camText;
    int m_sortDescending[kColumns] = {1, 1, 1, 1, 1};
};

class CIhmParamFbdTimeSwJour : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2035;
    static constexpr int kCamList = 1164;
    static constexpr int kNewButton = 1291;
    static constexpr int kDeleteButton = 1292;
    static constexpr int kOff = 1169;
    static constexpr int kOn = 1170;
    static constexpr int kHour = 1209;
    static constexpr int kMinute = 1210;
    static constexpr int kAllWeeks = 1211;
    static constexpr int kWeeks[] = {1197, 1199, 1201, 1203, 1205};
    static constexpr int kAllDays = 1212;
    static constexpr int kDays[] = {1182, 1184, 1186, 1188, 1190, 1192, 1194};
    static constexpr int kTypes[] = {1011, 1012, 1013, 1014};
    static constexpr int kYear = 1018;
    static constexpr int kMonth = 1017;
    static constexpr int kDay = 1198;
    static constexpr int kCalendarButton = 1213;
    static constexpr int kLocked = 8604;
    static constexpr int kCalendar = 105;
    static constexpr std::uint32_t kTextInvalidDate = 37205;
    static constexpr std::uint32_t kTextNoFreeCam = 37207;

    explicit CIhmParamFbdTimeSwJour(QWidget* parent = nullptr);
    ~CIhmParamFbdTimeSwJour() override;

    // Without it the sheet's time-switch summary page is taken at initialisation.
    void SetSummaryPage(CIhmParamFbdTimeSwitch* summary) { m_summary = summary; }
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override;
    void OnOK() override { CommitCam(); }
    bool OnSetActive() override;

    // The form into the current cam; false when the form does not read.
    bool CommitCam();
    void OnCamSelected();
    void OnNew();
    void OnDelete();
    const CIhmParamFbdTimeSwTaquet* CurrentCam() const { return m_cam; }
    QCalendarWidget* Calendar() const { return m_calendar; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The summary page frees that cam: the page no longer shows it.
    void ForgetCam(const CIhmParamFbdTimeSwTaquet* cam);
    void ShowCam();
    void EnableByType();
    void EnableGroup(const std::vector<int>& ids, bool enable);
    void EnableWholeForm(bool enable);
    std::vector<int> DateGroup() const;
    std::vector<int> DayWeekGroup() const;
    void OnTypeClicked();
    void OnDayClicked();
    void OnWeekClicked();
    void OnAllClicked(bool weeks);
    void OnDateFieldLeft(int id, bool commitOnly);
    void OnCalendarButton();
    void PlaceCalendar();
    void TakeCalendarDate();

    int m_year = 1;
    int m_day = 1;
    int m_month = 1;
    int m_type = 0;
    int m_days[7] = {};
    int m_weeks[5] = {};
    int m_allWeeks = 0;
    int m_allDays = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_on = 0;
    CIhmParamFbdTimeSwitch* m_summary = nullptr;
    CIhmParamFbdTimeSwTaquet* m_cam = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    // The press being delivered that began inside the calendar.
    const QEvent* m_pressInCalendar = nullptr;
    QButtonGroup* m_typeGroup;
    QButtonGroup* m_onGroup;
};
