// The common part of the controller and extension descriptions: the texts of
// the names catalogue and what the user interface shows of a device.
#pragma once

#include "base/BaseGestObjet.h"
#include "dev/DevText.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

class IDevDrawContext;

// Kind codes of the description classes.
inline constexpr std::uint32_t kDevKindVexa = 0x2000000b;
inline constexpr std::uint32_t kDevKindExtension = 0x2000000c;

// Text number of a summary without parameters: "Pas de paramètres".
inline constexpr std::uint32_t kDevTextNoParameters = 38129;

class CDevBase : public CBaseGestObjet {
public:
    explicit CDevBase(bool ownsChildren);
    ~CDevBase() override;

    // Measures the summary text (tabs expanded) and grows the rectangle by 1.
    virtual void CalcTextRect(IDevDrawContext& dc, QRect& rect);
    virtual void DrawText(IDevDrawContext& dc, const QRect& rect);
    virtual void GetSummaryText(QString& text) const;
    // Copies the description data of another device of the same class.
    virtual void CopyDescriptionFrom(const CDevBase& other);
    virtual QString GetFirmwareName() const = 0;
    virtual std::uint32_t GetCatalogueNumber() const = 0;
    virtual QString GetReference() const = 0;
    virtual std::uint8_t GetReferenceChar7() const;
    virtual std::uint8_t GetReferenceChar8() const;
    // Copies the nine texts; the name only with copyName.
    virtual void CopyTexts(const CDevBase& other, bool copyName);
    virtual void SetIoKind(std::int32_t kind) = 0;

    // Empties the own list (deleting what it owns), takes the other's owning
    // flag and position, then copies every text.
    void CopyFrom(const CDevBase& other);

    QString GetName() const { return name; }
    QString GetLongName() const { return longName; }
    QString GetComment() const { return comment; }
    QString GetDesignation() const { return designation; }
    // With `characteristics`: both characteristics joined by " + " (or the one
    // that is not empty); without: the description.
    QString GetDescription(bool characteristics) const;
    bool HasMissingTexts() const;
    // Line n (from 0) of the inputs or outputs text, trimmed; empty when none.
    QString GetIoLabel(int n, bool input) const;

    std::int32_t position = 0;
    QString name;
    QString description;
    QString inputsText;
    QString outputsText;
    QString firstCharacteristic;
    QString secondCharacteristic;
    QString longName;
    QString comment;
    QString designation;

protected:
    // The low byte of character `index` (from 0) of the reference; 0 past its end.
    std::uint8_t GetReferenceChar(int index) const;
};

// A choice category of the module choice wizard.
class CDevGroupe : public CBaseObjet {
public:
    QString firstPicture;
    QString secondPicture;
    QStringList members;
    QString title;
    std::int32_t number = 0;
};

// The short label of input or output n (from 1) of the active document's
// controller (place 0) or of the extension in place 2 or 3: the label's text
// before its first '-', then a line feed and the extension's designation when
// it has one. Empty in every other case.
QString GetDocumentIoLabel(int n, bool input, int place);
