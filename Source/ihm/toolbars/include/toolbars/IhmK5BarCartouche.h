// The edit frame's title-block bar: the labels "PROGRAMME" and
// "COMMUNICATION" around the program (or selected block) name and three
// information texts; it also keeps the program header's author, title and
// version for the frame.
#pragma once

#include "controls/IhmQu2ToolBar.h"

#include <map>
#include <optional>

class CIhmK5BarCartouche : public CIhmQu2ToolBar {
    Q_OBJECT
public:
    static constexpr std::uint32_t kProgrammeLabel = 33134;
    static constexpr std::uint32_t kProgramName = 32976;
    static constexpr std::uint32_t kFirstInfo = 32977;
    static constexpr std::uint32_t kCommunicationLabel = 42023;
    static constexpr int kInfoCount = 3;
    static const CIhmQu2Button::PictureSet kPlainSet;
    static const CIhmQu2Button::PictureSet kActiveSet;

    CIhmK5BarCartouche();

    // The seven items; before creation.
    void SetItemTable();

    void SetProgramName(const QString& text);
    // Only indexes 0 to 2.
    void SetInfoText(int index, const QString& text);
    void SetAuthor(const QString& text) { m_author = text; }
    void SetTitle(const QString& text) { m_title = text; }
    void SetVersion(int major, int minor);
    void ShowProgrammeLabel();
    void ShowCommunicationLabel();
    // Shows the item's text again, with the active set when highlighted.
    void UpdateItem(std::uint32_t command, bool highlighted);
    // The document's command update: enabled and highlighted in edit mode
    // only.
    void UpdateForEditMode(bool editMode);
    // Each item follows its command's state as the frame's command update
    // gives it to the item's action at each idle pass: enabled items show
    // the active set, whatever a text drew since.
    bool OnButtonsCreated() override;

    const QString& GetAuthor() const { return m_author; }
    const QString& GetTitle() const { return m_title; }
    const QString& GetVersionText() const { return m_version; }
    const QString& GetProgramName() const { return m_programName; }
    QString GetInfoText(int index) const;
    // Whether the item was last shown with the active set; absent: never shown.
    std::optional<bool> IsShownActive(std::uint32_t command) const;

private:
    void Show(std::uint32_t command, const QString& text, bool active);
    void ApplyState(std::uint32_t command, bool enabled);
    QString TextOf(std::uint32_t command) const;

    QString m_author;
    QString m_title;
    QString m_version;
    QString m_programName;
    QString m_info[kInfoCount];
    std::map<std::uint32_t, bool> m_shownActive;
};
