// A batch task (a compilation, the tasks that drive a controller) opens no
// window: a script may run it where no display exists (a build server, a
// terminal over ssh). The toolkit ends the program at its start when it
// cannot open the display, so the program chooses its platform before it
// creates the application: the one the display's variables name, then the
// offscreen platform when that one cannot be opened.
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QStringList>

// "Ostrane needs a display to open its window...": on the standard error
// when no display could be opened for a run that shows the window.
inline constexpr std::uint32_t kTextNeedsDisplay = 61002;
// "Nothing was run: the command line has an error...": on the standard
// error after the command's own error, when no display could be opened.
inline constexpr std::uint32_t kTextNothingRun = 61003;

// Whether the command line names a batch switch: -c, -a, -f, -g, -o or -s,
// with or without its value (only the first letter of a switch counts). A
// switch without its value is an error that must reach the person too.
bool NamesBatchSwitch(const QStringList& words);

// The platform list for the toolkit ("xcb;offscreen", "offscreen"...), or
// an empty one when its own choice stands: no batch switch, or the user
// chose a platform (QT_QPA_PLATFORM). `variable` reads the environment.
QByteArray BatchPlatformList(const QStringList& words, const std::function<QByteArray(const char*)>& variable);

// Sets the platform list for the application about to be created, for as
// long as the object lives: the programs the workshop starts later keep the
// environment it was given. While it lives, and when the user chose no
// platform, a toolkit that can open none ends the program with the text
// `needsDisplay` gives on the standard error and the exit code 1, in place
// of the toolkit's abort.
class BatchPlatformScope {
public:
    BatchPlatformScope(const QStringList& words, std::function<QString()> needsDisplay);
    ~BatchPlatformScope();
    BatchPlatformScope(const BatchPlatformScope&) = delete;
    BatchPlatformScope& operator=(const BatchPlatformScope&) = delete;

private:
    bool m_set = false;
    bool m_guarded = false;
};

// Whether the application runs without a display: on the offscreen
// platform that the scope above fell back on, the user having chosen none.
// Asked once the application exists and the scope has ended.
bool RunsWithoutDisplay();
