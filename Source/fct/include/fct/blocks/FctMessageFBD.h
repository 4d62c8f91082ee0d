// The message part of the event and data-logging blocks: a working copy of
// the block's entry in the message table of the document's daughter-board
// configuration (an SMS, an e-mail or an FTP transfer with up to ten
// recipients, a subject and a body with embedded variables), how it finds,
// loads, stores and releases that entry, the conversions between the stored
// bytes and the editors' subject zone and message body, and its section of
// the block's details.
#pragma once

#include "fct/FctCarteFille.h"
#include "platform/DrawSurface.h"

#include <QString>

#include <cstdint>

class CBaseGestObjet;
class CFctBase;
class CIhmMessageCorps;
class CIhmTextZone;

// The kind code of a channel choice under the two message mode flags.
std::uint32_t MessageTypeCode(int secondChoice, int firstFlag, int secondFlag);

class CFctMessageFBD {
public:
    static constexpr int kNotLoaded = 28;
    static constexpr std::uint8_t kOwnerEvent = 0x20;
    static constexpr std::uint8_t kOwnerDatalogging = 0x40;
    enum Kind : std::int32_t { kNone = 0, kDatalogging = 1, kEvent = 2 };

    CFctMessageFBD();
    virtual ~CFctMessageFBD() = default;
    CFctMessageFBD(const CFctMessageFBD&) = delete;
    CFctMessageFBD& operator=(const CFctMessageFBD&) = delete;

    void SetBlock(CFctBase* block);
    void SetOwnerMark(std::uint8_t mark) { m_record.BlockNumber = mark; }
    std::int32_t GetPartKind() const { return m_kind; }
    const MessageRecord& GetRecord() const { return m_record; }
    MessageRecord& GetRecord() { return m_record; }
    int GetLoadedIndex() const { return m_loadedIndex; }
    std::int32_t GetRememberedValue() const { return m_remembered; }
    // The first parameter page sets it when the user picks another address.
    void SetRememberedValue(std::int32_t value) { m_remembered = value; }

    // 1 and the table index of the block's entry; 0 without one. With
    // `query` the address is asked from the block (and kept with `remember`),
    // else the remembered one is used.
    int GetRecordIndex(int& index, bool query, bool remember);
    void SetMessageType(int secondChoice, int firstFlag, int secondFlag);
    // The kind code - 1; secondChoice 1 for the codes 2, 4 and 6.
    int GetMessageType(int& secondChoice) const;
    // The recipients' indexes, at most ten, in list order.
    void SetRecipients(CBaseGestObjet& recipients);
    // Copies of the document's recipients named by the record, in slot order.
    void FillRecipients(CBaseGestObjet& recipients) const;
    void SetSubject(const CIhmTextZone& zone);
    void SubjectToZone(CIhmTextZone& zone) const;
    void BodyToCorps(CIhmMessageCorps& body) const;
    void CorpsToBody(const CIhmMessageCorps& body);
    void LoadRecord();
    // Writes the working copy into the entry of the remembered address when
    // it differs, clearing the entry it was loaded from when that moved.
    void StoreRecord();
    void ReleaseRecord();
    // Removes the value variable of that number from the stored body.
    void RemoveValueVariable(int number);

    k52::platform::SurfaceRect MeasureMessage(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
    void DrawMessage(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);

protected:
    // The address the entry follows: the event number or data-logging group.
    virtual int QueryMessageAddress() const { return 0; }

private:
    k52::platform::SurfaceRect LayoutMessage(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect,
                                             bool draw);

    CFctBase* m_block = nullptr;
    std::int32_t m_kind = kNone;
    std::uint8_t m_flag = 0;
    MessageRecord m_record{};
    std::int32_t m_remembered = 0;
    std::int32_t m_loadedIndex = kNotLoaded;
};
