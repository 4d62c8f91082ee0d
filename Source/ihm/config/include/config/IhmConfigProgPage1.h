// The "Propriétés" page: the program's title, author, version, comment and
// the controller's label (the default one or a text of our own).
#pragma once

#include <QString>

#include "config/IhmPropertyPage.h"

class CIhmConfigProgPage1 : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 371;
    static constexpr std::uint32_t kCaption = 36002;
    static constexpr int kTitleChars = 24;
    static constexpr int kAuthorChars = 32;
    static constexpr int kLabelChars = 18;

    explicit CIhmConfigProgPage1(QWidget* parent = nullptr);

    QString m_title;
    QString m_author;
    QString m_comment;
    int m_versionMajor = 0;
    int m_versionMinor = 0;
    int m_labelChoice = 0;  // 0 the default label, 1 the custom one
    int m_customLabelFlag = 0;
    QString m_label;

    bool OnCommand(int id) override;

    // Keeps the letters, digits and spaces of the label edit's text, the
    // selection following the characters it kept.
    static void FilterLabel(class QLineEdit& edit);

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void ApplyLabelChoice();
};
