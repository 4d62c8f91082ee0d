// Small modal dialogs used from several places: a list of messages with an
// optional yes/no question, the blocks removed while loading a program, the
// rename dialog of a user tab and the text of a link.
#pragma once

#include <utility>
#include <vector>

#include <QStringList>

#include "platform/ui/Dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// A list of texts: the first is the caption, the second the header, the
// others the sorted list. With a question, Yes (OK) and No (Cancel).
class CIhmDlgListBox : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 364;
    explicit CIhmDlgListBox(const QStringList& texts, QWidget* parent = nullptr);
    void SetQuestion(std::uint32_t number) { m_question = number; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;

private:
    std::uint32_t m_question = 0;
    QStringList m_texts;
};

// The blocks removed while a program was loaded: each entry holds a block
// number, a line feed and a description.
class CIhmDlgListeFonctionSuppr : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 413;
    explicit CIhmDlgListeFonctionSuppr(QWidget* parent = nullptr);
    void SetEntries(const QStringList& entries) { m_entries = entries; }
    void SetShowNumberColumn(bool show) { m_showNumber = show; }

protected:
    bool OnInitDialog() override;

private:
    QStringList m_entries;
    bool m_showNumber = true;
};

// A tab of the user function bar: id and name.
struct UserTab {
    int id;
    QString name;
};

class CIhmDlgOngletRenommer : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2072;
    static constexpr int kMaxName = 8;
    static constexpr int kMaxTooltip = 64;
    explicit CIhmDlgOngletRenommer(QWidget* parent = nullptr);

    void SetTab(int id, const QString& name, const QString& tooltip);
    // The user bar's tabs, whose names the new name may not take.
    void SetUserTabs(std::vector<UserTab> tabs) { m_userTabs = std::move(tabs); }
    QString GetName() const { return m_name; }
    QString GetTooltip() const { return m_tooltip; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void CheckName();

    QString m_name;
    QString m_tooltip;
    int m_tabId = 0;
    std::vector<UserTab> m_userTabs;
};

// The text of a link, or the wire display (mode 1).
class CIhmDlgTextLien : public k52::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 242;
    static constexpr int kModeText = 0;
    static constexpr int kModeWire = 1;
    explicit CIhmDlgTextLien(QWidget* parent = nullptr);

    QString GetText() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_text;
    int m_mode = kModeText;
};
