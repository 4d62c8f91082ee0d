// The table of the zones each loader order carries: it agrees with itself
// (every length the loader takes from the request is announced by the
// converter) and with the loader's allocation of response zones.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "LoaderExchangeArea.h"
#include "LoaderOrderZones.h"

namespace {

using Z = LoaderZone;
using U = LoaderZoneUse;
using L = LoaderZoneLength;

bool IsResponseOnly(Z zone)
{
    return zone == Z::DataCmdCrRet || zone == Z::ZoneData || zone == Z::BinaireRecu || zone == Z::Mdp;
}

TEST(LoaderOrderZones, ResponseLengthsTakenFromTheRequestAreAnnounced)
{
    for (const LoaderZoneRule& rule : LoaderZoneRules()) {
        if (rule.use != U::Response || rule.condition == LoaderZoneCondition::IfRequestHasIt)
            continue;  // a zone the loader answers only when some request brings it
        const Z source = rule.length == L::DataCmdCrLen ? Z::DataCmdCr : rule.zone;
        if (rule.length == L::RequestLen || rule.length == L::TwiceRequestLen ||
            rule.length == L::DataCmdCrLen) {
            EXPECT_TRUE(FindLoaderZone(rule.order, U::RequestLength, 1, source) ||
                        FindLoaderZone(rule.order, U::RequestData, 1, source))
                << "order " << int(rule.order) << " zone " << int(rule.zone);
        }
        EXPECT_NE(rule.destinations, 0) << "order " << int(rule.order);
    }
}

TEST(LoaderOrderZones, RowsAreUniqueAndWellFormed)
{
    std::set<std::tuple<int, int, int, int>> seen;
    for (const LoaderZoneRule& rule : LoaderZoneRules()) {
        for (int bit = 1; bit <= 8; bit <<= 1) {
            if (!(rule.destinations & bit))
                continue;
            const int use = rule.use == U::Response ? 1 : 0;  // a zone is data or length, not both
            EXPECT_TRUE(seen.insert({rule.order, use, int(rule.zone), bit}).second)
                << "order " << int(rule.order) << " zone " << int(rule.zone);
        }
        if (rule.use != U::Response) {
            EXPECT_FALSE(IsResponseOnly(rule.zone)) << "order " << int(rule.order);
            EXPECT_EQ(rule.destinations, kLoaderToEvery);
        }
        if (rule.length == L::Fixed) {
            EXPECT_GT(rule.bytes, 0u) << "order " << int(rule.order);
        }
    }
}

// The loader's allocation of response zones, row by row.
struct Allocation {
    std::uint32_t order;
    std::uint32_t destination;
    Z zone;
    L length;
    std::uint32_t bytes;
};

TEST(LoaderOrderZones, ResponseZonesAsTheLoaderAllocatesThem)
{
    const Allocation rows[] = {
        {1, 5, Z::DataCmdCrRet, L::Fixed, 4},
        {2, 1, Z::DataCmdCrRet, L::Fixed, 361},
        {3, 5, Z::Mdp, L::Fixed, 8},
        {4, 5, Z::DataCmdCrRet, L::Fixed, 2},
        {6, 5, Z::ZoneProg, L::RequestLen, 0},
        {5, 1, Z::ZoneLabels, L::RequestLen, 0},
        {10, 5, Z::ZoneMetier, L::RequestLen, 0},
        {11, 5, Z::ZoneMetier, L::Fixed, 64},
        {19, 5, Z::ZoneData, L::SizeZoneData, 0},
        {23, 3, Z::DataCmdCrRet, L::Fixed, 150},
        {23, 5, Z::DataCmdCrRet, L::DataCmdCrLen, 0},
        {29, 5, Z::BinaireRecu, L::Fixed, 14},
        {53, 5, Z::ZoneMetier, L::TwiceRequestLen, 0},
        {59, 5, Z::DataCmdCrRet, L::Fixed, 21},
        {66, 6, Z::DataCmdCrRet, L::Fixed, 361},
        {75, 3, Z::ZoneData, L::SizeZoneData, 0},
        {77, 7, Z::DataCmdCrRet, L::DataCmdCrLen, 0},
    };
    for (const Allocation& row : rows) {
        const LoaderZoneRule* rule = FindLoaderZone(row.order, U::Response, row.destination, row.zone);
        ASSERT_NE(rule, nullptr) << "order " << row.order << " destination " << row.destination;
        EXPECT_EQ(rule->length, row.length) << "order " << row.order;
        EXPECT_EQ(rule->bytes, row.bytes) << "order " << row.order;
    }

    // Nothing for controller-only orders elsewhere, nothing for orders without zones.
    EXPECT_EQ(FindLoaderZone(1, U::Response, 3, Z::DataCmdCrRet), nullptr);
    EXPECT_EQ(FindLoaderZone(6, U::Response, 6, Z::ZoneProg), nullptr);
    int rows9 = 0;
    ForEachLoaderZone(9, U::Response, 5, [&](const LoaderZoneRule&) { ++rows9; });
    EXPECT_EQ(rows9, 0);
    // Work buffers that the handler never marks present.
    EXPECT_FALSE(FindLoaderZone(8, U::Response, 1, Z::ZoneTabConf)->packed);
    EXPECT_FALSE(FindLoaderZone(42, U::Response, 7, Z::ZoneLangues)->packed);
    EXPECT_EQ(FindLoaderZone(42, U::Response, 3, Z::ZoneLangues), nullptr);
    // Only the low byte of the order and destination selects.
    EXPECT_NE(FindLoaderZone(0x101, U::Response, 0x105, Z::DataCmdCrRet), nullptr);
}

TEST(LoaderOrderZones, RequestZonesOfTheTransferOrders)
{
    // A program read announces every zone the loader reads, with its size.
    const std::tuple<Z, std::uint32_t> reads[] = {
        {Z::ZoneTabConf, 847}, {Z::ZoneMetier, 544},   {Z::ZoneProg, 20480},
        {Z::ZoneInit, 20480},  {Z::ZoneParam, 16384},  {Z::ZoneContact, 4003},
        {Z::ZoneMessage, 15959}, {Z::ZoneParamCF, 459}, {Z::ZoneLabels, 34338},
    };
    for (std::uint32_t order : {5u, 6u}) {
        for (const auto& [zone, bytes] : reads) {
            const LoaderZoneRule* rule = FindLoaderZone(order, U::RequestLength, 5, zone);
            ASSERT_NE(rule, nullptr) << "order " << order << " zone " << int(zone);
            EXPECT_EQ(rule->bytes, bytes);
        }
    }
    // A file export carries the twelve zones of the image file.
    int exported = 0;
    ForEachLoaderZone(62, U::RequestData, 6, [&](const LoaderZoneRule&) { ++exported; });
    EXPECT_EQ(exported, 12);
    // A program write carries data, never a bare length.
    ForEachLoaderZone(9, U::RequestLength, 5, [&](const LoaderZoneRule& rule) {
        ADD_FAILURE() << "zone " << int(rule.zone);
    });
    EXPECT_NE(FindLoaderZone(9, U::RequestData, 5, Z::ZoneTabConf), nullptr);
}

TEST(LoaderOrderZones, SizesAreThoseOfTheExchangeArea)
{
    LoaderExchangeArea* area = nullptr;
    EXPECT_EQ(sizeof area->zoneProg, LoaderZoneSize::kProg);
    EXPECT_EQ(sizeof area->zoneInit, LoaderZoneSize::kInit);
    EXPECT_EQ(sizeof area->zoneParam, LoaderZoneSize::kParam);
    EXPECT_EQ(sizeof area->zoneMetier, LoaderZoneSize::kMetier);
    EXPECT_EQ(sizeof area->zoneMetierSlot, LoaderZoneSize::kMetierSlot);
    EXPECT_EQ(sizeof area->zoneHeure, LoaderZoneSize::kHeure);
    EXPECT_EQ(sizeof area->zoneLangues, LoaderZoneSize::kLangues);
    EXPECT_EQ(sizeof area->zoneTabConf, LoaderZoneSize::kTabConf);
    EXPECT_EQ(sizeof area->zoneContact, LoaderZoneSize::kContact);
    EXPECT_EQ(sizeof area->zoneMessage, LoaderZoneSize::kMessage);
    EXPECT_EQ(sizeof area->zoneParamCF, LoaderZoneSize::kParamCF);
    EXPECT_EQ(sizeof area->zoneLabels, LoaderZoneSize::kLabels);
}

} // namespace
