// The common page ("Commentaires") of every block's parameter dialog: the
// automatic and user comments, their display flags and, for the blocks
// that have several standard pictures, the picture index. The host fills
// it from the block before the run and reads it back after OK.
#pragma once

#include <QString>

#include "controls/IhmOwnerDrawListBox.h"
#include "param/IhmPropPage.h"
#include "platform/Picture.h"

class IFctPictureEntry;
class QLayout;
class QPlainTextEdit;

// The page is the picture list's item source: a tile of the block's size
// for each standard picture of the block.
class CIhmParamCommun : public CIhmPropPage, private IOwnerDrawItemSource {
    Q_OBJECT
public:
    static constexpr int kTemplate = 129;
    // Controls.
    static constexpr int kAutoComment = 2247;
    static constexpr int kComment = 1000;
    static constexpr int kAutoInsert = 2196;
    static constexpr int kShowComment = 34002;
    static constexpr int kShowBlockNumber = 34003;
    static constexpr int kShowSupervision = 34004;
    static constexpr int kCommentGroup = 34001;
    static constexpr int kShowMacro = 8578;
    static constexpr int kOpenHelpDocument = 42006;
    static constexpr int kPictureList = 1035;
    static constexpr int kStandardRadio = 8683;
    static constexpr int kCustomRadio = 8684;
    static constexpr int kStandardGroup = 2096;
    static constexpr int kCustomGroup = 2097;
    static constexpr int kInactiveLabel = 2093;
    static constexpr int kActiveLabel = 2094;
    static constexpr int kCustomPreview = 2095;
    static constexpr int kActivePreview = 8687;
    static constexpr int kChooseCustom = 8681;
    static constexpr int kChooseActive = 8686;

    explicit CIhmParamCommun(QWidget* parent = nullptr);

    void SetBlock(CFctBase* block) { SetFonction(block); }
    const QString& AutoCommentField() const { return m_autoComment; }
    const QString& CommentField() const { return m_comment; }
    int PictureIndexField() const { return m_pictureIndex; }
    int PictureChangedField() const { return m_pictureChanged; }

    // The comment edit's text with hard breaks as "\r\n" and each soft wrap
    // (the end of a visual line) as "\r\r\n".
    QString CommentWithSoftBreaks() const;
    // The stored comment as the edit shows it (plain line feeds).
    QString NormalisedComment() const;

    void OnOK() override;
    // Opens the macro definition's help document.
    void OnOpenHelpDocument();

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CIhmDlgParam;
    QSize GetTileSize() const override;
    k52::platform::PictureHandle GetItemPicture(int index) const override;
    QString MacroIdentifier() const;
    void BuildPictureControls(QLayout& layout);
    void ShowPictureChoice();
    void OnPictureRadio();
    void OnPictureSelected();
    void OnPictureDoubleClicked();
    // The picture drawn 43 x 43 into a preview.
    void ShowPreview(int id, const k52::platform::PictureHandle& picture);
    // Chooses the image file of the custom picture (or of the custom active
    // picture) and takes it from the document's picture store.
    void OnChooseCustomPicture(bool active);
    // The block leaves its custom pictures, or takes those chosen here.
    void ApplyCustomPictures();
    void OnShowMacro();

    QString m_autoComment;
    QString m_comment;
    int m_autoInsert = 0;
    int m_showComment = 0;
    int m_showBlockNumber = 0;
    int m_pictureChoice = 0;
    int m_pictureIndex = 0;
    int m_pictureChanged = 0;
    // The pictures chosen in this dialog, null until a file is chosen.
    IFctPictureEntry* m_newPicture = nullptr;
    IFctPictureEntry* m_newActivePicture = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
};
