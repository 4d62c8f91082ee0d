// The rows of the device lists (controller and extension choices): a
// device's name, reference, characteristics and description, the row
// carrying the catalogue's description it was made for.
#pragma once

class CDevBase;
class QTreeWidget;
class QTreeWidgetItem;

void AddDeviceRow(QTreeWidget& list, CDevBase& device);
// The row's device; null for none.
CDevBase* DeviceOfRow(const QTreeWidgetItem* row);
