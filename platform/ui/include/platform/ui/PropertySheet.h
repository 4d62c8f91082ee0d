// A property sheet: a dialog holding pages on tabs (or, as a wizard, one
// page at a time with Back, Next and Finish), with OK, Cancel, Apply and
// Help buttons addressed by their numbers.
#pragma once

#include <vector>

#include <QWidget>

#include "platform/ui/Dialog.h"

class QPushButton;
class QStackedWidget;
class QTabBar;

namespace k52::ui {

class PropertySheet;

inline constexpr int kIdApply = 12321;
inline constexpr int kIdBack = 12323;
inline constexpr int kIdNext = 12324;
inline constexpr int kIdFinish = 12325;

// A page has its own controls by number and its own data exchange.
class PropertyPage : public QWidget, public ControlRegistry {
    Q_OBJECT
public:
    explicit PropertyPage(const QString& caption, QWidget* parent = nullptr);
    // A page its owner deletes while the sheet lives leaves the sheet.
    ~PropertyPage() override;

    PropertySheet* GetSheet() const { return m_sheet; }
    // Enables Apply on the sheet while a page has changes.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }

    // Makes the page's controls ahead of its first showing, for a page that
    // otherwise makes them then: the sheet measures every page before it
    // shows, so that it keeps one size whichever page is open.
    virtual void PreparePage() {}
    // The page is about to show; false keeps the previous page.
    virtual bool OnSetActive() { return true; }
    // The page is about to be left; false keeps it (a check failed).
    virtual bool OnKillActive() { return true; }
    // Apply or OK: the page's changes take effect; false stops the sheet.
    virtual bool OnApply()
    {
        SetModified(false);
        return true;
    }
    virtual void OnCancel() {}
    // Wizard moves; return the page to go to (-1 the next in order, -2 none).
    virtual int OnWizardBack() { return -1; }
    virtual int OnWizardNext() { return -1; }
    virtual bool OnWizardFinish() { return true; }

    void RevealControl(int id) override;

private:
    friend class PropertySheet;
    PropertySheet* m_sheet = nullptr;
    bool m_modified = false;
};

class PropertySheet : public Dialog {
    Q_OBJECT
public:
    explicit PropertySheet(const QString& caption, QWidget* parent = nullptr, bool wizard = false);
    // Pages taken out of the sheet before it goes outlive it, sheetless.
    ~PropertySheet() override;

    // The sheet does not own the page's lifetime beyond its own: pages are
    // children of the sheet once added.
    void AddPage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    PropertyPage* GetActivePage() const { return GetPage(m_active); }
    bool SetActivePage(int index);
    // The page shown first when the sheet initialises (0 unless set); the
    // other pages are first activated when the user turns to them.
    void SetStartPage(int index) { m_start = index; }
    bool IsWizard() const { return m_wizard; }
    // In a wizard: which of Back, Next and Finish are enabled; a page that
    // shows or hides them calls this after, as Enter presses the one shown.
    void SetWizardButtons(bool back, bool next, bool finish);

    // Apply on every page that has changes; false when one refused.
    bool Apply();
    void PageModifiedChanged();
    bool OnCommand(int id) override;

protected:
    // The tabs, for sheets that paint them themselves.
    QTabBar* TabBar() const { return m_tabs; }
    // The room of the largest page, measured once every page is prepared;
    // the pages' area keeps at least this size from then on.
    QSize LargestPageSize() const;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class PropertyPage;
    void ForgetPage(const PropertyPage& page);
    void UpdateDefaultButton();
    // Takes the focus out of the page's field being edited, so that the
    // field's own leave check runs; false when the field keeps the focus.
    bool LeaveField(const PropertyPage& page);
    // Puts the pages' fields between the tabs and the buttons in the order
    // the Tab key follows.
    void OrderFocusChain();

    bool m_wizard;
    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    int m_start = 0;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
};

}  // namespace k52::ui
