// The macro frame's bar: a toolbar owning the combo box of the document's
// macros (id 32776), which the macro frame fills, and its font.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QToolBar>

#include <memory>

class CIhmK5BarMacro : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kComboId = 32776;

    explicit CIhmK5BarMacro(QWidget* parent = nullptr);
    ~CIhmK5BarMacro() override;

    QComboBox& Combo() { return *m_combo; }
    QFont& Font() { return *m_font; }

private:
    // The font outlives the combo box that uses it.
    std::unique_ptr<QFont> m_font;
    std::unique_ptr<QComboBox> m_combo;
};
