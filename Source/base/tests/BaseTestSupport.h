// Shared fixture of the object-model tests: a clean process state and a
// recording user interface holding the French texts the object model uses.
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RecordingUi : public IBaseUserInteraction {
public:
    struct Box {
        QString text;
        uint32_t type;
    };

    RecordingUi();
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) override;

    std::map<uint32_t, QString> texts;
    std::vector<Box> boxes;
    std::vector<QStringList> deletedLists;
};

class BaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingUi ui;
};

QByteArray Bytes(std::initializer_list<int> values);
// "01 ff 00" form, readable in a failed expectation.
std::string Hex(const QByteArray& bytes);

// Writes through a counting stream and a memory stream sized by it; checks
// that the count equals the bytes written and returns them.
template <typename Write>
QByteArray WriteToMemory(Write write, uint32_t medium = kBaseMediumTransfer)
{
    CBaseBufferTaille counter(medium);
    write(static_cast<CBaseBuffer&>(counter));
    QByteArray block(static_cast<qsizetype>(counter.GetCount()), '\xAA');
    CBaseBuffer stream(true, medium);
    stream.Attach(block.data(), static_cast<uint32_t>(block.size()));
    write(stream);
    EXPECT_EQ(stream.GetPosition(), counter.GetCount());
    EXPECT_TRUE(stream.IsEnd());
    return block;
}

// A subscriber that records what it heard.
class RecordingAbonne : public CBaseAbonne {
public:
    explicit RecordingAbonne(uint32_t kind = 0x40000001) { SetKind(kind); }
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;

    struct Notice {
        CBaseObjet* publisher;
        int event;
        CBaseObjet* payloadPublisher;  // events 3 and 4
        uint32_t size;
    };
    std::vector<Notice> notices;
    int CountEvents(int event) const;
};
