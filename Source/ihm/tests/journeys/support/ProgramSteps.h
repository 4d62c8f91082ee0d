// Steps that many journeys share, each made of real gestures only: making a
// new program with the wizard, finding the sheet, answering a window by one
// of its buttons.
#pragma once

#include <QString>

class CIhmEditView;
class CIhmProjetDoc;
class QWidget;

namespace journey {

class Workshop;

// The title block's COMMUNICATION button shows this tooltip (its caption is
// drawn), and the communication sheet this title.
QString CommunicationTitle();

// Clicks the enabled button of `window` that reads `text`; false when none shows.
bool ClickButton(Workshop& workshop, QWidget& window, const QString& text);

// File > New, then the wizard: the first controller, Next, then OK on the
// extension page. True when the program's window shows.
bool NewProgram(Workshop& workshop);
// The same in the English workshop (File > New, Next, OK): true once the
// palette shows its blocks.
bool NewEnglishProgram(Workshop& workshop);

// The sheet: what lies under the middle of the window's document area.
QWidget* Sheet(Workshop& workshop);

// The document of the program the window shows; none without one.
CIhmProjetDoc* ShownDocument(Workshop& workshop);

// The program's edit view the window shows (an undo or a redo may have
// made it anew); none without one.
CIhmEditView* ShownEditView(Workshop& workshop);

// Answers the next file chooser by typing the path into its name field.
void ChooseFile(Workshop& workshop, const QString& path);

// File > Save of a new program, the file chooser answered with the path.
bool SaveAs(Workshop& workshop, const QString& path);

// File > Import... > Application of the saved program at the path.
bool ImportApplication(Workshop& workshop, const QString& path);

}  // namespace journey
