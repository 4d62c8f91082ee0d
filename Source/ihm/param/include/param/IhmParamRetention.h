// The one-choice pages: power-cut retention alone (retention, archive and
// up/down counter pages), the set/reset priority and the zone comparison.
#pragma once

#include "param/IhmParamFormPage.h"

// A page whose only setting is the power-cut retention in "RECUP_COUPURE_SECT".
class CIhmParamRetentionPage : public CIhmParamFormPage {
    Q_OBJECT
public:
    CIhmParamRetentionPage(int templateId, int checkId, int defaultFlag);

    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int GetRetention() const { return m_retention; }
    int GetCheckId() const { return m_checkId; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    // A click keeps the flag current.
    void OnClicked(int id) override;

    int m_retention;

private:
    int m_checkId;
};

class CIhmParamRemanence : public CIhmParamRetentionPage {
    Q_OBJECT
public:
    CIhmParamRemanence() : CIhmParamRetentionPage(446, 8609, 1) {}
};

// The archive block's page: always exchanges, and its OK and Cancel do
// nothing since the click already keeps the flag current.
class CIhmParamArchiveS : public CIhmParamRetentionPage {
    Q_OBJECT
public:
    CIhmParamArchiveS() : CIhmParamRetentionPage(2040, 8460, 0) {}
    void OnOK() override {}
    void OnCancel() override {}

protected:
    bool ExchangesWhenCancelled() const override { return true; }
};

class CIhmParamFbdUpDownCounter : public CIhmParamRetentionPage {
    Q_OBJECT
public:
    CIhmParamFbdUpDownCounter() : CIhmParamRetentionPage(1340, 1228, 1) {}
};

// Set/reset latch: which input wins ("P1": 1 SET, 0 RESET) and retention.
class CIhmParamFbdSetReset : public CIhmParamFormPage {
    Q_OBJECT
public:
    CIhmParamFbdSetReset() : CIhmParamFormPage(130) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int GetPriority() const { return m_priority; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;

private:
    int m_priority = -1;  // 0 SET, 1 RESET
    int m_retention = 0;
};

// Zone comparison: the output on (first button, "P1" 1) or off (second, 0) in the zone.
class CIhmParamFbdZoneCmp : public CIhmParamFormPage {
    Q_OBJECT
public:
    CIhmParamFbdZoneCmp() : CIhmParamFormPage(158) {}
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int GetChoice() const { return m_choice; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;

private:
    int m_choice = -1;
};
