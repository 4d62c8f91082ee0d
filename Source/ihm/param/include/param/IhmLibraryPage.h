// The parameter page that a plug-in block library makes itself, shown as a
// page of the block's dialog. The library keeps the widget (it makes it once
// and deletes it with itself): the page lends it a place while the dialog
// runs, gives it back hidden and without parent when it goes, and calls the
// hooks the library's page offers by name ("OnSetActive", "OnKillActive",
// "OnOK", "OnCancel").
#pragma once

#include <QPointer>

#include "param/IhmPropPage.h"

class CIhmLibraryPage : public CIhmPropPage {
    Q_OBJECT
public:
    explicit CIhmLibraryPage(QWidget& libraryPage, QWidget* parent = nullptr);
    ~CIhmLibraryPage() override;

    bool OnSetActive() override;
    // The library's page checks its data when it is left.
    int CheckParams() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void OnInitDialog() override;

private:
    // Calls a hook of the library's page; `answer` when it returns one.
    bool Call(const char* hook, bool* answer = nullptr);

    QPointer<QWidget> m_libraryPage;
    // Whether the library heard how its page was closed (OK or Cancel).
    bool m_closeHeard = false;
};
