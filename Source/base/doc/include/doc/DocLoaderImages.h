// The document's daughter-board configuration and label table as the loader
// bridge exchanges them: their flat images.
#pragma once

#include "dll/LoaderHost.h"

#include "LoaderExchangeArea.h"

class CFctLabelTable;
class CProgCarteFille;

class CDocCarteFilleImage : public ICarteFilleConfig {
public:
    explicit CDocCarteFilleImage(CProgCarteFille& configuration);
    // The zones and copies of the Modbus maps as they are now.
    CarteFilleData* FlatImage() override;
    void SetFromImage(const CarteFilleData& image) override;

private:
    CProgCarteFille& m_configuration;
    CarteFilleServerMap m_servers;
    CarteFilleClientMap m_clients;
    CarteFilleData m_flat{};
};

class CDocLabelTableImage : public ILabelTable {
public:
    explicit CDocLabelTableImage(CFctLabelTable& labels) : m_labels(labels) {}
    std::uint8_t* Image() override;
    void CopyFrom(const std::uint8_t* image) override;

private:
    CFctLabelTable& m_labels;
};
