// Loads a fresh loader for each test with the doubles of its siblings, and
// calls it with requests built by the C++ protobuf runtime.
#pragma once

#include "CommEntries.h"
#include "DC46_Msg.pb.h"
#include "doubles/FakeSimulator.h"
#include "doubles/RecordingComm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace loadertest {

using Bytes = std::vector<std::uint8_t>;
using Progress = std::tuple<std::int32_t, std::uint32_t, std::uint32_t, std::int32_t>;

// Progress calls of the current test.
std::vector<Progress>& ProgressCalls();
void RecordProgress(std::int32_t total, std::uint32_t done, std::uint32_t attempt, std::int32_t flag);

void* OpenModule(const std::string& path);

class ChargeurTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One loader call; the response is decoded into `response` when given.
    std::int32_t Call(const RequestChargeur& request, RespChargeur* response = nullptr,
                      std::uint32_t capacity = 4u << 20);
    std::int32_t CallRaw(const Bytes& request, Bytes& response, std::uint32_t& length, void* models,
                         void* simulator, void* comm);

    RecordingComm& Comm() { return *comm_; }
    FakeSimulator& Simulator() { return *simulator_; }
    // The calls that wrote, with their addresses.
    std::vector<CommCall> Writes() const;

    void* loader_ = nullptr;
    void* models_ = nullptr;
    void* modelsWithoutX_ = nullptr;
    void* commLib_ = nullptr;
    void* simuLib_ = nullptr;
    K5dc46ChargeurEntry entry_ = nullptr;
    bool withProgress_ = true;

private:
    RecordingComm* comm_ = nullptr;
    FakeSimulator* simulator_ = nullptr;
};

// Request helpers.
RequestChargeur Request(std::uint32_t destination, std::uint32_t order);
void SetZone(ZoneBytes* zone, const Bytes& data);
void SetLength(ZoneBytes* zone, std::uint32_t length);
void SetCmd(RequestChargeur& request, const Bytes& data);
void Serial(RequestChargeur& request, const std::string& port = "COM3", std::uint32_t condition = 0);
void Ethernet(RequestChargeur& request, std::uint16_t port, const char* peerName = nullptr);
Bytes Pattern(std::size_t length, std::uint8_t seed);
Bytes AsBytes(const std::string& text);

} // namespace loadertest
