// The program's application object of the toolkit. It counts how deeply the
// delivery of events is nested: code that waits inside a handler (a worker's
// end, a first answer) keeps serving events, and an event served there must
// not pull the documents or windows from under the handler still running.
#pragma once

#include <QApplication>

class CWorkshopApplication : public QApplication {
public:
    CWorkshopApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// How many deliveries of events are running on the user-interface thread,
// the one asking included: 1 in a handler called from the main loop's own
// turn, more inside a handler that serves events while it waits. 0 outside
// any delivery, or when the application object is not a CWorkshopApplication
// (nothing is known then).
int EventDeliveryDepth();
