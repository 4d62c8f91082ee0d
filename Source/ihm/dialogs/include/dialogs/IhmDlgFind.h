// The modeless block search dialog: a text, match case, whole word, Find
// next and Close, without a direction choice. Its signals stand for the
// find notifications the frame handles.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CIhmDlgFind : public QDialog {
    Q_OBJECT
public:
    explicit CIhmDlgFind(QWidget* parent = nullptr);

    QString FindWhat() const;
    bool MatchCase() const;
    bool WholeWord() const;
    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QPushButton* FindNextButton() const { return m_findNext; }
    QPushButton* CancelButton() const { return m_cancel; }

signals:
    void FindNext();
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_closing = false;
};
