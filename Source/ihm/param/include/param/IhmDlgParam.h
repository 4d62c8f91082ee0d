// The modal dialog that edits one block: the common page in front of the
// block's own pages (or the block's pages alone for value dialogs and
// plug-in pages), with OK, Cancel and Help in a column right of the sheet.
// The pages belong to the caller: the dialog only arranges, runs and
// closes them, and hands them back untouched when it goes.
#pragma once

#include <vector>

#include "dialogs/BaseDialog.h"
#include "fct/FctParamLookups.h"
#include "param/IhmParamCommun.h"
#include "param/IhmParamPropSheet.h"

class CIhmDlgParam : public CIhmDlgHelp, public IFctParamDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 141;
    static constexpr std::int32_t kMacroHelpTopic = 10010;
    static constexpr std::uint32_t kTextCancel = 36016;

    explicit CIhmDlgParam(QWidget* parent = nullptr);
    ~CIhmDlgParam() override;

    // IFctParamDialog
    int RunForBlock(CFctBase* block, const QString& title, ParamPageSet& pages) override;
    int RunPagesOnly(CFctBase* block, const QString& title, ParamPageSet& pages) override;
    bool IsCommentChanged(CFctBase* block) override;
    void ApplyComment(CFctBase* block) override;
    bool GetAutoInsert() const override { return m_commun.m_autoInsert != 0; }
    bool GetShowComment() const override { return m_commun.m_showComment != 0; }
    bool GetShowBlockNumber() const override { return m_commun.m_showBlockNumber != 0; }
    int RunMetierPages(CFctBase* ignored, const QString& title, ParamPageSet& pages) override;
    // The common page, then the page the block's library made.
    int RunForBlockWithLibraryPage(CFctBase* block, const QString& title, const FctMetierPage& page) override;

    // The setters act on the sheet's first page (the common page of a
    // RunForBlock dialog); std::invalid_argument on an empty sheet.
    void SetAutoInsert(int on);
    void SetShowComment(int on);
    void SetShowBlockNumber(int on);
    QString GetAutoComment() const;
    void SetAutoComment(const QString& text);
    QString GetComment() const;
    void SetComment(const QString& text);
    int GetPictureChoice() const { return m_commun.m_pictureIndex; }
    void SetPictureChoice(int index);

    CIhmParamCommun& Commun() { return m_commun; }
    CIhmParamPropSheet& Sheet() { return m_sheet; }
    // The gap between the sheet and the button column.
    int GetButtonMargin() const;

    void CancelPages();
    void OnParentNotify(QEvent::Type message, Qt::MouseButton button, const QPoint& dialogPoint) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool RoutesParentNotify() const override { return true; }

private:
    int Run(const QString& title, const std::vector<k52::ui::PropertyPage*>& pages);
    // The common page loaded from the block, in front of the block's pages.
    int RunCommonAnd(CFctBase* block, const QString& title, const std::vector<k52::ui::PropertyPage*>& pages);
    void SetHelpForBlock(const CFctBase* block);
    void LoadCommunFromBlock(CFctBase* block);
    CIhmParamCommun& FirstPage() const;
    void LayoutButtons();
    void DetachPages();

    CIhmParamCommun m_commun;
    QString m_title;
    CIhmParamPropSheet m_sheet;
};

// "\r\r\n" (a soft line break of the comment edit) becomes "\r\n".
QString NormaliseSoftBreaks(QString text);
// Picture index kept by the block: only these families and types have one.
bool HasChoosablePicture(const CFctBase& block);
