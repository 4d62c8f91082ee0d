// The parameter page of a plug-in block: a widget that the workshop's
// parameter dialog shows. The dialog calls its hooks by name (they are
// invokable); control ids are the widgets' object names ("7054").
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QSpinBox;
namespace metier {
class CMetierLibrary;
}

class CParamPage : public QWidget {
    Q_OBJECT
public:
    explicit CParamPage(metier::CMetierLibrary& library);

public slots:
    // The page becomes visible: loads the library's parameter block the
    // first time (the page is then initialised). Always true.
    bool OnSetActive();
    // The page is left: true when its data are valid.
    virtual bool OnKillActive();
    virtual void OnOK();
    virtual void OnCancel();

protected:
    // Loads the controls from the parameter block.
    virtual void Initialise() = 0;

    bool IsInitialised() const { return m_initialised; }
    metier::CMetierLibrary& Library() { return m_library; }
    // A page text of the current language; empty when missing.
    QString Text(int key) const;
    // An edit with its spin: a wrapping spin box named after the edit.
    QSpinBox* MakeSpin(const QString& id, int minimum, int maximum);
    QLabel* MakeLabel(const QString& id, const QString& text);
    // Shows a warning without waiting for it; kept as "lastMessage".
    void ShowMessage(const QString& text);

private:
    metier::CMetierLibrary& m_library;
    bool m_initialised = false;
};
