// A block for the tests of the block lists: it answers its column texts
// from a table and records what it was asked to open.
#pragma once

#include <map>

#include <QString>
#include <QStringList>

#include "fct/FctBase.h"

// Stands in for a real block with fixed, mostly empty answers, so a list can be filled without a
// model or pictures. Column texts come from the map given at construction, and each dialog request
// appends a word to opened, in call order, instead of showing anything.
class TableBlock : public CFctBase {
public:
    explicit TableBlock(std::map<int, QString> texts) : m_texts(std::move(texts)) {}
    std::uint16_t GetType() const override { return 1; }
    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 1; }
    int GetPictureIndex() override { return 0; }
    // The name is column 1's text; operator[] adds an empty entry when there is none.
    QString GetName() override { return m_texts[1]; }
    QString GetChoiceName(std::uint8_t) override { return {}; }
    void SetFamily(std::uint32_t) override {}
    int LoadModel() override { return 0; }
    void FreeModel() override {}
    BlockModelRecord* GetModel() const override { return nullptr; }
    void GetColumnText(int column, QString& text) override
    {
        const auto found = m_texts.find(column);
        // A column without an entry clears the caller's string, so no earlier text remains.
        text = found != m_texts.end() ? found->second : QString();
    }
    void ShowParamDialog(std::uint8_t) override { opened << QStringLiteral("params"); }
    void ShowValuesDialog(std::uint8_t) override { opened << QStringLiteral("values"); }

    QStringList opened;

private:
    std::map<int, QString> m_texts;
};
