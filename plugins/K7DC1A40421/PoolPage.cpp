/*
 * Builds the parameter page of the pool-filtration block: a temperature and a duration in hours
 * and minutes. The three spin boxes are held in the order of parameter entries 0, 1 and 2, so one
 * loop connects them and another loads them. The constructor makes the controls with empty labels,
 * and Initialise then supplies values, texts and the picture. Each finished edit goes straight to
 * its entry in the library's parameter block.
 */
#include "PoolPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>

#include "metier/MetierLibrary.h"

namespace {

constexpr int kTemperatureGroup = 10000, kDurationGroup = 10001, kTemperatureLabel = 10002, kDurationLabel = 10003;
constexpr int kPicture = 7014;

QString Id(int id)
{
    return QString::number(id);
}

}  // namespace

CPoolPage::CPoolPage(metier::CMetierLibrary& library) : CParamPage(library)
{
    auto* layout = new QGridLayout(this);
    auto* temperature = new QGroupBox(this);
    // Initialise finds the group by this name; if the ids differed, findChild would return null
    // and the call on it would fail.
    temperature->setObjectName(Id(7080));
    auto* temperatureLayout = new QGridLayout(temperature);
    temperatureLayout->addWidget(MakeLabel(Id(7082), {}), 0, 0);
    // Whole degrees. The simulation multiplies by 10 to compare with tenths, and 48 matches the
    // top of its duration table.
    m_spins[0] = MakeSpin(Id(7054), 0, 48);
    temperatureLayout->addWidget(m_spins[0], 0, 1);
    temperatureLayout->addWidget(new QLabel(QStringLiteral("°C    (0 ... 48)"), temperature), 0, 2);
    layout->addWidget(temperature, 0, 0);

    auto* duration = new QGroupBox(this);
    duration->setObjectName(Id(7081));
    auto* durationLayout = new QGridLayout(duration);
    durationLayout->addWidget(MakeLabel(Id(7078), {}), 0, 0);
    // Hours and minutes are separate entries which the simulation joins as hours * 60 + minutes: 2
    // and 30 give a minimum of 150 minutes.
    m_spins[1] = MakeSpin(Id(7055), 0, 23);
    durationLayout->addWidget(m_spins[1], 0, 1);
    durationLayout->addWidget(new QLabel(QStringLiteral("h"), duration), 0, 2);
    durationLayout->addWidget(new QLabel(QStringLiteral("(0 ... 23)"), duration), 0, 3);
    m_spins[2] = MakeSpin(Id(7056), 0, 59);
    durationLayout->addWidget(m_spins[2], 1, 1);
    durationLayout->addWidget(new QLabel(QStringLiteral("mn"), duration), 1, 2);
    durationLayout->addWidget(new QLabel(QStringLiteral("(0 ... 59)"), duration), 1, 3);
    layout->addWidget(duration, 1, 0);
    layout->addWidget(MakeLabel(Id(7083), {}), 0, 1, 2, 1);

    for (int entry = 0; entry < 3; ++entry) {
        // The lambda copies the pointer and the entry number, since both loop variables are gone
        // when the signal arrives.
        QSpinBox* spin = m_spins[entry];
        // A value is stored when its edit loses the focus.
        connect(spin, &QSpinBox::editingFinished, this, [this, spin, entry] {
            if (IsInitialised())
                Library().Params().Entries[entry].Val = spin->value();
        });
    }
}

void CPoolPage::Initialise()
{
    // setValue limits the shown number to the box's range and does not emit editingFinished, so
    // loading leaves the block as it was.
    for (int entry = 0; entry < 3; ++entry)
        m_spins[entry]->setValue(Library().Params().Entries[entry].Val);
    findChild<QGroupBox*>(Id(7080))->setTitle(Text(kTemperatureGroup));
    findChild<QGroupBox*>(Id(7081))->setTitle(Text(kDurationGroup));
    findChild<QLabel*>(Id(7082))->setText(Text(kTemperatureLabel));
    findChild<QLabel*>(Id(7078))->setText(Text(kDurationLabel));
    findChild<QLabel*>(Id(7083))->setPixmap(QPixmap::fromImage(Library().Picture(kPicture)));
}
