// The sheet of a block's dialog, embedded in the host: its tab titles, or no
// tab strip at all when a value page switches the titles off. Its own
// buttons stay hidden; Enter and Escape go to the host, as in any dialog
// laid inside another.
#pragma once

#include "controls/IhmCtrlColorPropertySheet.h"

class CIhmParamPropSheet : public CIhmCtrlColorPropertySheet {
    Q_OBJECT
public:
    static constexpr int kTextComments = 34000;
    static constexpr int kTextParams = 34005;
    static constexpr int kTextParams2 = 34142;
    static constexpr int kTextParams3 = 41955;
    static constexpr int kTextSummary = 36178;
    static constexpr int kTextMessage = 41957;

    explicit CIhmParamPropSheet(QWidget* parent = nullptr);

    void ResetState();
    void SetFirstTabTitleId(int id) { m_firstTabTitleId = id; }
    int GetFirstTabTitleId() const { return m_firstTabTitleId; }
    void SetTitlesOn(bool on) { m_titlesOn = on ? 1 : 0; }
    bool AreTitlesOn() const { return m_titlesOn != 0; }
    QTabBar* Tabs() const { return TabBar(); }

protected:
    bool OnInitDialog() override;

private:
    void ApplyTitles();

    int m_firstTabTitleId = 0;
    int m_titlesOn = 1;
};
