/*
 * Parameter pages for blocks set by a check or a choice of two: power cut retention, set/reset
 * priority and a zone comparison. Loading fills the members from the parameter block, Exchange
 * moves them to and from the controls, and storing writes them back. Both pages with a retention
 * check use the same pair of helpers to read and write it.
 */
#include "param/IhmParamRetention.h"

#include <QLabel>

#include "app/BaseRessources.h"

namespace {

constexpr int kSetRadio = 34007;
constexpr int kResetRadio = 34008;
constexpr int kPriorityLabel = 34006;
constexpr int kSetResetRetention = 8649;
constexpr int kOnInZone = 34021;
constexpr int kOffInZone = 34022;

}  // namespace

// The caller gives the check's id, so one class can serve several templates. The default flag
// holds only until LoadParams replaces it.
CIhmParamRetentionPage::CIhmParamRetentionPage(int templateId, int checkId, int defaultFlag)
    : CIhmParamFormPage(templateId), m_retention(defaultFlag), m_checkId(checkId)
{
}

void CIhmParamRetentionPage::LoadParams(ParamBlock params)
{
    m_retention = IsPowerCutRetentionParamOn(params);
}

void CIhmParamRetentionPage::StoreParams(ParamBlock& params)
{
    SetPowerCutRetentionParam(params, m_retention);
}

void CIhmParamRetentionPage::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddCheck(m_checkId, kTextRetention);
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamRetentionPage::Exchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Check(exchange, m_checkId, m_retention);
}

void CIhmParamRetentionPage::OnClicked(int id)
{
    // Reading on the click keeps m_retention in step with the box without waiting for the page to
    // be left.
    if (id == m_checkId)
        UpdateData(true);
}

void CIhmParamFbdSetReset::LoadParams(ParamBlock params)
{
    // The encoding must be the same as in StoreParams; otherwise loading and saving an untouched
    // page could change the choice.
    LoadParamFields({{"P1", ParamPlace::Param, ParamEncoding::InvertedChoice01, &m_priority}}, params);
    m_retention = IsPowerCutRetentionParamOn(params);
}

void CIhmParamFbdSetReset::StoreParams(ParamBlock& params)
{
    StoreParamFields({{"P1", ParamPlace::Param, ParamEncoding::InvertedChoice01, &m_priority}}, params);
    SetPowerCutRetentionParam(params, m_retention);
}

void CIhmParamFbdSetReset::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddLabel(kPriorityLabel, LoadShellString(kPriorityLabel));
    AddRadios({{kSetRadio, kSetRadio}, {kResetRadio, kResetRadio}});
    AddCheck(kSetResetRetention, kTextRetention);
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdSetReset::Exchange(k52::ui::DataExchange& exchange)
{
    // The order of the ids gives the index: kSetRadio is 0 and kResetRadio is 1. Swapping them
    // would turn round the meaning of m_priority.
    k52::ui::DDX_Radio(exchange, {kSetRadio, kResetRadio}, m_priority);
    k52::ui::DDX_Check(exchange, kSetResetRetention, m_retention);
}

void CIhmParamFbdZoneCmp::LoadParams(ParamBlock params)
{
    LoadParamFields({{"P1", ParamPlace::Param, ParamEncoding::InvertedChoice01, &m_choice}}, params);
}

void CIhmParamFbdZoneCmp::StoreParams(ParamBlock& params)
{
    StoreParamFields({{"P1", ParamPlace::Param, ParamEncoding::InvertedChoice01, &m_choice}}, params);
}

void CIhmParamFbdZoneCmp::OnInitDialog()
{
    CIhmParamFormPage::OnInitDialog();
    AddRadios({{kOnInZone, kOnInZone}, {kOffInZone, kOffInZone}});
    Column().addStretch();
    UpdateData(false);
}

void CIhmParamFbdZoneCmp::Exchange(k52::ui::DataExchange& exchange)
{
    // As for the priority, the order counts: kOnInZone is choice 0, kOffInZone is choice 1.
    k52::ui::DDX_Radio(exchange, {kOnInZone, kOffInZone}, m_choice);
}
