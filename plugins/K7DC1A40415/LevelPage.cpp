/*
 * Builds the parameter page of the level block and keeps it in step with the library's parameter
 * block. The constructor creates the controls under numeric object names, and Initialise later
 * finds them by those names to fill in texts, pictures and stored values. Choosing a type goes
 * through ChooseType, which adapts the P1 field to that type and writes the type to entry 0.
 * Finished edits of the two numbers go through StoreValue to entries 1 and 2.
 */
#include "LevelPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSpinBox>

#include "metier/MetierLibrary.h"

namespace {

constexpr int kTypeGroup = 10000, kFirstTypeText = 10001, kP1DensityLabel = 10005, kP1DensityGroup = 10006;
constexpr int kP1LengthLabel = 10007, kP1LengthGroup = 10008, kThresholdGroup = 10009, kThresholdLabel = 10010;
constexpr int kThresholdUnit = 10011, kLengthUnit = 10012, kDensityUnit = 10013;
// The index is the type number, here and in kTypePictures.
constexpr int kRadioIds[4] = {7013, 7014, 7071, 7072};
// Pictures of each type on controls 7090 and 7086.
constexpr int kTypePictures[4][2] = {{7027, 7041}, {7035, 7038}, {7036, 7039}, {7037, 7026}};
// Largest signed 16-bit value: Simulate reads P1 as signed 16-bit, so a larger one would turn
// negative there.
constexpr int kMaximum = 32767;

QString Id(int id)
{
    return QString::number(id);
}

// A language other than 1 to 4 gets picture 7023.
int InstallationPicture(int language)
{
    switch (language) {
    case 1:
        return 7043;
    case 2:
        return 7045;
    case 3:
        return 7046;
    case 4:
        return 7047;
    default:
        return 7023;
    }
}

// Types A and B compute a height: P1 is a density and cannot be 0.
bool IsDensityType(int type)
{
    return type < 2;
}

}  // namespace

CLevelPage::CLevelPage(metier::CMetierLibrary& library) : CParamPage(library)
{
    auto* layout = new QGridLayout(this);
    auto* typeGroup = new QGroupBox(this);
    typeGroup->setObjectName(Id(7070));
    auto* typeLayout = new QGridLayout(typeGroup);
    for (int type = 0; type < 4; ++type) {
        auto* radio = new QRadioButton(typeGroup);
        radio->setObjectName(Id(kRadioIds[type]));
        typeLayout->addWidget(radio, type, 0);
        // clicked comes from the user and not from setChecked, which is why Initialise has to call
        // ChooseType itself.
        connect(radio, &QRadioButton::clicked, this, [this, type] { ChooseType(type); });
        m_types[static_cast<std::size_t>(type)] = radio;
    }
    m_typePictures[0] = MakeLabel(Id(7090), {});
    m_typePictures[1] = MakeLabel(Id(7086), {});
    typeLayout->addWidget(m_typePictures[0], 0, 1, 4, 1);
    typeLayout->addWidget(m_typePictures[1], 0, 2, 4, 1);
    layout->addWidget(typeGroup, 0, 0, 1, 2);

    auto* p1Group = new QGroupBox(this);
    p1Group->setObjectName(Id(7066));
    auto* p1Layout = new QGridLayout(p1Group);
    p1Layout->addWidget(MakeLabel(Id(7078), {}), 0, 0);
    // The minimum of 1 suits the density types; ChooseType lowers it to 0 for the two length
    // types.
    m_p1 = MakeSpin(Id(7055), 1, kMaximum);
    p1Layout->addWidget(m_p1, 0, 1);
    // Both unit labels of P1 sit side by side, and ChooseType shows one and hides the other.
    p1Layout->addWidget(MakeLabel(Id(7093), {}), 0, 2);
    p1Layout->addWidget(MakeLabel(Id(7091), {}), 0, 3);
    layout->addWidget(p1Group, 1, 0);

    auto* p2Group = new QGroupBox(this);
    p2Group->setObjectName(Id(7065));
    auto* p2Layout = new QGridLayout(p2Group);
    p2Layout->addWidget(MakeLabel(Id(7077), {}), 0, 0);
    m_p2 = MakeSpin(Id(7054), 0, kMaximum);
    p2Layout->addWidget(m_p2, 0, 1);
    p2Layout->addWidget(MakeLabel(Id(7092), {}), 0, 2);
    layout->addWidget(p2Group, 1, 1);

    m_installation = MakeLabel(Id(7076), {});
    layout->addWidget(m_installation, 2, 0, 1, 2);

    // editingFinished fires on Enter or loss of focus, not on setValue, so filling the fields from
    // the block does not write back to it.
    connect(m_p1, &QSpinBox::editingFinished, this, [this] { StoreValue(m_p1, 1); });
    connect(m_p2, &QSpinBox::editingFinished, this, [this] { StoreValue(m_p2, 2); });
}

void CLevelPage::Initialise()
{
    ParamBlock& params = Library().Params();
    findChild<QGroupBox*>(Id(7070))->setTitle(Text(kTypeGroup));
    for (int type = 0; type < 4; ++type)
        m_types[static_cast<std::size_t>(type)]->setText(Text(kFirstTypeText + type));
    findChild<QGroupBox*>(Id(7065))->setTitle(Text(kThresholdGroup));
    findChild<QLabel*>(Id(7077))->setText(Text(kThresholdLabel));
    findChild<QLabel*>(Id(7092))->setText(Text(kThresholdUnit));
    findChild<QLabel*>(Id(7093))->setText(Text(kDensityUnit));
    findChild<QLabel*>(Id(7091))->setText(Text(kLengthUnit));
    const std::int32_t stored = params.Entries[0].Val;
    // A stored type outside 0 to 3 becomes 0, and ChooseType then writes that 0 back to entry 0. A
    // stored 7, for example, opens as type 0 and is replaced.
    const int type = stored >= 1 && stored <= 3 ? stored : 0;
    m_types[static_cast<std::size_t>(type)]->setChecked(true);
    // Must come before P1 is set, since it fixes the spin box's minimum and may raise a stored P1
    // of 0 to 1.
    ChooseType(type);
    m_p1->setValue(params.Entries[1].Val);
    m_p2->setValue(params.Entries[2].Val);
    m_installation->setPixmap(QPixmap::fromImage(Library().Picture(InstallationPicture(Library().Language()))));
}

// Applies a type to the controls and the block, both for a user's click and for Initialise. It
// writes without asking IsInitialised.
void CLevelPage::ChooseType(int type)
{
    ParamBlock& params = Library().Params();
    const bool density = IsDensityType(type);
    m_p1->setMinimum(density ? 1 : 0);
    // The spin box would show 1 for a stored 0, because of its minimum, while the block still held
    // 0. Raising the entry keeps the two equal: going from type 2 with P1 = 0 to type 0 stores and
    // shows 1.
    if (density && params.Entries[1].Val == 0)
        params.Entries[1].Val = 1;
    m_p1->setValue(params.Entries[1].Val);
    for (int i = 0; i < 2; ++i)
        m_typePictures[i]->setPixmap(QPixmap::fromImage(Library().Picture(kTypePictures[type][i])));
    findChild<QLabel*>(Id(7093))->setVisible(density);
    findChild<QLabel*>(Id(7091))->setVisible(!density);
    // P1 keeps its number when the type changes; what changes is its meaning, so title, label and
    // unit have to change together.
    findChild<QGroupBox*>(Id(7066))->setTitle(Text(density ? kP1DensityGroup : kP1LengthGroup));
    findChild<QLabel*>(Id(7078))->setText(Text(density ? kP1DensityLabel : kP1LengthLabel));
    params.Entries[0].Val = type;
}

void CLevelPage::StoreValue(QSpinBox* spin, int entry)
{
    // An edit that ends before the page is initialised must not overwrite the stored parameter
    // with a control's starting value.
    if (IsInitialised())
        Library().Params().Entries[entry].Val = spin->value();
}
