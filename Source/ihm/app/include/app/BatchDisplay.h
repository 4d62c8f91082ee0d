// A batch task (a compilation, the tasks that drive a controller) opens no
// window: a script may run it where no display exists (a build server, a
// terminal over ssh). The toolkit ends the program at its start when it
// cannot open the display, so the program chooses its platform before it
// creates the application: the one the display's variables name, then the
// offscreen platform when that one cannot be opened.
#pragma once

#include <functional>

#include <QByteArray>
#include <QStringList>

// Whether the command line asks for a batch task: -c with a project, or
// -a, -f, -g, -s with a value (only the first letter of a switch counts).
bool AsksForBatchTask(const QStringList& words);

// The platform list for the toolkit ("xcb;offscreen", "offscreen"...), or
// an empty one when its own choice stands: no batch task, or the user chose
// a platform (QT_QPA_PLATFORM). `variable` reads the environment.
QByteArray BatchPlatformList(const QStringList& words, const std::function<QByteArray(const char*)>& variable);

// Sets the platform list for the application about to be created, for as
// long as the object lives: the programs the workshop starts later keep the
// environment it was given.
class BatchPlatformScope {
public:
    explicit BatchPlatformScope(const QStringList& words);
    ~BatchPlatformScope();
    BatchPlatformScope(const BatchPlatformScope&) = delete;
    BatchPlatformScope& operator=(const BatchPlatformScope&) = delete;

private:
    bool m_set = false;
};
