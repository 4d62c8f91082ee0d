#include "toolbars/IhmK5BarMacro.h"

CIhmK5BarMacro::CIhmK5BarMacro(QWidget* parent)
    : QToolBar(parent), m_font(std::make_unique<QFont>()), m_combo(std::make_unique<QComboBox>())
{
    m_combo->setObjectName(QString::number(kComboId));
    m_combo->setProperty("controlId", kComboId);
    m_combo->setFont(*m_font);
    addWidget(m_combo.get());
}

CIhmK5BarMacro::~CIhmK5BarMacro()
{
    // The bar does not delete what it holds: the combo box goes first, then
    // the font it used.
    m_combo->setParent(nullptr);
    m_combo.reset();
    m_font.reset();
}
