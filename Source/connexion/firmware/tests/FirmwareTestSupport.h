// The fixture of the firmware tests: texts that name their number, message
// boxes answered from a script, packages written into a temporary folder and
// every stand-in of the update wired together.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FirmwareFakes.h"
#include "base/BaseUserInteraction.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "firmware/FirmwareUpdater.h"

// "#<number>" then one " %s" per field the text takes.
class FirmwareTestUi : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    void ShowSplashMessage(uint32_t number, int milliseconds) override;
    int AppIsSilentMode() override { return silent ? 1 : 0; }

    struct Box {
        QString text;
        uint32_t type;
    };
    std::vector<Box> boxes;
    std::vector<std::pair<uint32_t, int>> notices;
    std::deque<int> answers;  // yes/no questions; "yes" when none is left
    bool silent = false;
    bool Shown(uint32_t number) const;
};

class FirmwareTest : public ::testing::Test {
protected:
    using Bytes = std::vector<std::uint8_t>;

    FirmwareTest();
    ~FirmwareTest() override;

    // A controller package: sections 1 to 4 (and a fifth for Ethernet, the
    // first Ethernet step's firmware) of versions 1.`minor`.0N, N the section.
    std::unique_ptr<CDevBinaireDevice> BasePackage(std::uint8_t major, std::uint8_t minor, bool ethernet = false,
                                                   int corruptSection = 0, const QString& name = {});
    std::unique_ptr<CDevBinaireDevice> ExtensionPackage(std::uint8_t major, std::uint8_t minor, std::uint8_t revision,
                                                        int position = 2);
    QString Write(const QString& name, const Bytes& bytes);
    // A controller with or without daughter board at software 1.`minor`.`revision`.
    void Identify(bool daughterBoard, std::uint8_t major, std::uint8_t minor, std::uint8_t revision);
    FirmwareEnvironment Environment();

    QTemporaryDir dir;
    FirmwareTestUi ui;
    EventLog log;
    FakeLoaderOperations operations{log};
    FakeClock clock{log};
    FakeBridge bridge{operations, log};
    FakeSession session{log};
    FakeLan lan{log};
    FakeProgressUi progress{log};
    RecordingFirmwareTrace trace;
    CIdentiteCible identity;
    CDevVexa controller;
    CDevExtension extension;
};
