/*
 * Ties list rows to devices by keeping the device's address in a data role of column 0. A row does
 * not own its device, which must outlive it.
 */
#include "dialogs/DeviceRows.h"

#include <QTreeWidget>

#include "dev/DevBase.h"

namespace {

constexpr int kDeviceRole = Qt::UserRole + 1;

}  // namespace

void AddDeviceRow(QTreeWidget& list, CDevBase& device)
{
    auto* row = new QTreeWidgetItem(QStringList{device.GetName(), device.GetReference(), device.GetDescription(true),
                                                device.GetDescription(false)});
    row->setData(0, kDeviceRole, QVariant::fromValue(reinterpret_cast<quintptr>(&device)));
    list.addTopLevelItem(row);
}

CDevBase* DeviceOfRow(const QTreeWidgetItem* row)
{
    // A null row gives a null device.
    return row ? reinterpret_cast<CDevBase*>(row->data(0, kDeviceRole).value<quintptr>()) : nullptr;
}
