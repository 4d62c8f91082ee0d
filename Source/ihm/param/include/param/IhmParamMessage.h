// The "Message" page of the event and data-logging blocks on a controller
// with a communication extension: the transport, the recipients, a subject
// and a body of 20 x 8 cells with embedded variables (date, time, equipment
// label and the block's values with their decimal position). The message
// belongs to the block's message part; the page never reads or writes the
// block's parameter table.
#pragma once

#include <map>
#include <memory>

#include "base/BaseDestinataire.h"
#include "display/IhmMessageCorps.h"
#include "display/IhmTextZone.h"
#include "param/IhmPropPage.h"

class CFctMessageFBD;
class CIhmCtrlAnnuaire;
class CIhmCtrlEditDisplay;
class CIhmCtrlEditMsg;
class CIhmCtrlList;
class QButtonGroup;
class QComboBox;

class CIhmParamMessage : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 560;
    static constexpr int kFirstTransport = 2153;
    static constexpr int kSecondTransport = 2143;
    static constexpr int kRecipientsGroup = 2182;
    static constexpr int kRecipientList = 2188;
    static constexpr int kRecipientsButton = 2187;
    static constexpr int kMessageGroup = 2183;
    static constexpr int kVariableList = 8548;
    static constexpr int kFirstDecimalList = 8500;
    static constexpr int kDecimalLists = 9;
    static constexpr int kSubjectCaption = 2184;
    static constexpr int kSubject = 8120;
    static constexpr int kBodyCaption = 2185;
    static constexpr int kBody = 2192;
    static constexpr std::uint32_t kTextEmptyDirectory = 41950;
    static constexpr std::uint32_t kTextInvalidChoice = 41963;

    // A row of the variable list: its decimal list (0 for none) and the variable.
    struct Entry {
        int decimalList = 0;
        CIhmMessageVariable variable;
    };

    explicit CIhmParamMessage(QWidget* parent = nullptr);
    ~CIhmParamMessage() override;

    void SetDataLogFlags(int first, int second)
    {
        m_firstFlag = first;
        m_secondFlag = second;
    }
    // The block's values become the variables too.
    void SetFonction(CFctBase* block) override;
    // The controller's communication variant; rebuilds the variables.
    void SetMode(int mode);
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override;
    void OnOK() override { UpdateData(true); }

    void OnTransportClicked();
    void OnRecipients();
    void OnDecimalChange();
    // Starts dragging the variable of that row into the body; the grab column.
    int OnBeginDragVariable(int row);
    // The editors' change notices.
    void OnBodyChanged();
    void OnSubjectChanged();

    const std::map<int, Entry>& Variables() const { return m_variables; }
    int Transport() const { return m_transport; }
    int FirstDecimalList() const { return m_firstDecimalList; }
    CIhmMessageCorps& Body() { return m_body; }
    const CIhmTextZone& Subject() const { return m_subject; }
    CBaseAnnuaireDestinataire& Recipients() { return m_recipients; }
    CIhmCtrlEditMsg* BodyEditor() const { return m_bodyEditor; }
    CIhmCtrlEditDisplay* SubjectEditor() const { return m_subjectEditor; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void showEvent(QShowEvent* event) override;

private:
    CFctMessageFBD* MessagePart() const;
    int BuildBaseVariables();
    void RebuildVariables();
    void FillVariableList();
    void InitDecimalLists();
    void FillDecimalList(int id, int number);
    void EnableControls(int enable);
    void UpdateEnable();
    void InitSubjectEditor();
    void SetTexts();

    CIhmCtrlList* m_list;
    CIhmCtrlEditDisplay* m_subjectEditor;
    CIhmCtrlEditMsg* m_bodyEditor;
    std::map<int, Entry> m_variables;
    CIhmCtrlAnnuaire* m_recipientList;
    CBaseAnnuaireDestinataire m_recipients;
    int m_transport = 0;
    CIhmMessageCorps m_body;
    CIhmTextZone m_subject;
    int m_initialised = 0;
    int m_firstFlag = 0;
    int m_secondFlag = 1;
    int m_firstDecimalList = kFirstDecimalList;
    int m_mode = 0;
    QButtonGroup* m_transportGroup;
};
