// The bases of the pages of a block's dialogs. A page is created on the
// block's side and handed to the dialog; its controls are made (and filled
// from its fields) before the sheet shows, so that the sheet can keep the
// size of its largest page. A page counts as initialised from the first time
// it shows: a page never shown keeps (and stores) what LoadParams gave it.
// Load, store and check work on fields only, never on widgets.
#pragma once

#include <map>

#include "controls/IhmCtrlColorPropertyPage.h"
#include "fct/FctParamLookups.h"
#include "fct/FctServices.h"

class CIhmDlgParam;

class CIhmPropPage : public CIhmCtrlColorPropertyPage, public IFctPage {
    Q_OBJECT
public:
    static constexpr int kModeEdition = 3;

    explicit CIhmPropPage(int templateId = 0, QWidget* parent = nullptr);

    // IFctPage: the defaults do nothing.
    void SetFonction(CFctBase* block) override { m_block = block; }
    void LoadParams(ParamBlock) override {}
    void StoreParams(ParamBlock&) override {}
    void LoadValues(OutputValueBlock) override {}
    void StoreValues(OutputValueBlock&) override {}

    CFctBase* GetFonction() const { return m_block; }
    // Cross-field rules asked at OK before anything is stored; 0 refuses
    // (the page has shown its message).
    virtual int CheckParams() { return 1; }
    // OK reached the page: its controls go back into its fields.
    virtual void OnOK() { UpdateData(true); }
    // Cancel only marks the page: a saving exchange then does nothing.
    void OnCancel() override { m_cancelled = 1; }
    bool IsCancelled() const { return m_cancelled != 0; }
    // Shown at least once (or being made: the page's own making code reads
    // and writes its controls as on its first showing).
    bool IsInitialised() const { return m_initialised || m_making; }
    // The controls exist (made ahead of the first showing, or by it).
    bool AreControlsMade() const { return m_made; }
    int GetDocMode() const { return m_docMode; }

    // Fields to controls (false, once the controls are made) or back (true,
    // once the page has shown); a saving exchange on a cancelled page does
    // nothing. False when a check failed.
    bool UpdateData(bool save);

    // Makes the controls and fills them from the fields, without counting the
    // page as shown.
    void PreparePage() override;
    bool OnSetActive() override;
    // Initialises the page now (tests and hosts that show it themselves).
    void EnsureInitialised();

    QWidget* GetDlgItem(int id) const;
    template <typename Control>
    Control* Item(int id) const { return qobject_cast<Control*>(GetDlgItem(id)); }

protected:
    // Makes the page's controls and fills them from the fields, once; records
    // the document mode (edition without document).
    virtual void OnInitDialog();
    virtual bool DoDataExchange(bool /*save*/) { return true; }
    void SetControl(int id, QWidget* control) { m_controls[id] = control; }

    CFctBase* m_block = nullptr;
    int m_cancelled = 0;
    int m_docMode = kModeEdition;

private:
    bool m_made = false;
    bool m_making = false;
    bool m_saving = false;
    bool m_initialised = false;
    std::map<int, QWidget*> m_controls;
};

// Base of the parameter pages, with the accessors of the host's common page.
class CIhmParamPropPage : public CIhmPropPage {
    Q_OBJECT
public:
    static constexpr int kLockedCheckText = 36349;  // "Modification autorisée"

    using CIhmPropPage::CIhmPropPage;

    // Outside a CIhmDlgParam the getters give 0 or "" and the setters do nothing.
    int GetHostAutoInsert() const;
    void SetHostAutoInsert(int on);
    int GetHostShowComment() const;
    void SetHostShowComment(int on);
    QString GetHostAutoComment() const;
    void SetHostAutoComment(const QString& text);
    QString GetHostComment() const;
    void SetHostComment(const QString& text);
    int GetHostPictureChoice() const;
    void SetHostPictureChoice(int index);

protected:
    CIhmDlgParam* Host() const;

    // "Modification autorisée": the block's locked flag shown inverted.
    void LoadLockedFlag(const ParamBlock& params) { m_modificationAllowed = params.Directive != 1 ? 1 : 0; }
    void StoreLockedFlag(ParamBlock& params) const { params.Directive = m_modificationAllowed ? 0 : 1; }
    // Its check box: the text, and enabled in edition only.
    void SetUpLockedCheck(int id);

    int m_modificationAllowed = 1;
};

// Base of the value pages.
class CIhmValeurPropPage : public CIhmPropPage {
    Q_OBJECT
public:
    using CIhmPropPage::CIhmPropPage;

protected:
    // Value pages have no tab strip.
    void OnInitDialog() override;
};

// The message of a text holding two "%d" with the bounds placed by argument:
// a typed text is never used as a format.
QString RangeMessage(std::uint32_t textId, long long low, long long high);
