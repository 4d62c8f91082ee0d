// The base of the communication sheet's pages. A page keeps its settings in
// members: the communication command loads them before the run, the
// controls only mirror them once the page was first shown, and the command
// stores them after OK, so a page the user never opened returns exactly
// what it was given.
#pragma once

#include <QString>

#include "controls/IhmCtrlColorPropertyPage.h"

class CDevVexa;
class QFormLayout;
class QLineEdit;
class CIhmProjetDoc;
struct DocCommTarget;

// What the pages read their settings from and store them into: the copy of
// the program's configuration table under edit (with the facts about the
// program's blocks), and the document for its daughter-board image.
struct CommPageContext {
    DocCommTarget* target = nullptr;
    CIhmProjetDoc* document = nullptr;
};

class CIhmDlgConfigCommPageBase : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static inline const QString kUntitled = QStringLiteral("/TITRE !!!/");

    explicit CIhmDlgConfigCommPageBase(int templateId, QWidget* parent = nullptr);

    // The tab text and the page's window text.
    virtual QString GetTitle() const { return m_title; }
    virtual void LoadSettings(CommPageContext& source) = 0;
    virtual void StoreSettings(CommPageContext& target) = 0;
    // On OK: checks the page and takes the controls into its settings; 0
    // keeps the dialog open.
    virtual int ValidatePage() = 0;
    // On Cancel: shows the page's settings again.
    virtual void RevertPage() = 0;
    // Enables and disables the controls from the current values.
    virtual void UpdateControls();
    virtual void SetDevice(const CDevVexa* controller);

    void PreparePage() override;
    bool OnSetActive() override;
    // The page's controls exist (it was shown once).
    bool IsWindowCreated() const { return m_created; }

protected:
    // Makes the controls (once, when the page first shows).
    virtual void CreateControls() = 0;
    // Once the controls exist, before the members move in.
    virtual void OnInitPage() {}
    // The data exchange, run only while the controls exist; true when it
    // did not run or passed.
    bool Exchange(bool save);
    // An edit of at most `length` characters, as a row of `form` labelled
    // with text `label`.
    QLineEdit* AddEdit(QFormLayout& form, int id, std::uint32_t label, int length);
    static void AcceptDigitsOnly(QLineEdit& edit);

    QString m_title = kUntitled;

private:
    bool m_created = false;
    bool m_controlsMade = false;
};
