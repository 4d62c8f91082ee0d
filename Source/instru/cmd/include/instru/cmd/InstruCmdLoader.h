// Families 46 and 461: one command per loader order, repeating the loader
// bridge's operation with the recorded values, and the raw loader call.
#pragma once

#include "CarteFilleRecords.h"
#include "CodeImage.h"
#include "instru/cmd/InstruCmdBase.h"

#include <array>
#include <memory>
#include <vector>

class CDllK52DC46;
// The daughter-board image and the label table as the loader bridge takes them.
class CInstruCarteFilleImage;
class CInstruLabelImage;

// The routine index under which the plug-in library serving a block type is
// registered with the simulator interface (what a plug-in table entry holds,
// never an address). By default the installed plug-in libraries of the
// library holder answer; tests install their own.
class IInstruPluginRoutines {
public:
    virtual ~IInstruPluginRoutines() = default;
    virtual std::optional<std::uint32_t> FindRoutineIndex(std::uint16_t type) = 0;
};
void SetInstruPluginRoutines(IInstruPluginRoutines* routines);
IInstruPluginRoutines* GetInstruPluginRoutines();
// The installed plug-in libraries (GetGestDll); null without a holder.
IInstruPluginRoutines* GetInstalledPluginRoutines();

// A loader command: the bridge of the session of no document, fetched through
// the main window, called on the worker with its error display off; the
// result and the outputs are dropped.
class CInstruCmdLoaderCall : public CInstruCmdBaseChargeur {
public:
    using CInstruCmdBaseChargeur::CInstruCmdBaseChargeur;
    bool Execute(IInstruFrame* frame) override;

protected:
    virtual void Call(CDllK52DC46& loader, std::int32_t* result) = 0;

    IInstruFrame* m_replayFrame = nullptr;  // during Call
};

// A loader order that a replay cannot run from its own step: the command
// reads the step's inputs, so that the replay takes the step, and calls
// nothing.
class CInstruCmdLoaderInputsOnly : public CInstruCmdLoaderCall {
public:
    using CInstruCmdLoaderCall::CInstruCmdLoaderCall;

protected:
    void Call(CDllK52DC46&, std::int32_t*) final {}
};

// A loader command whose `Data` is a fixed number of bytes, zero beyond a
// shorter list; read with the context {4, code, 6} so "..." resolves.
// `Secret`: the trace may hold a mask in place of the bytes, which a replay
// was not given: they stay zero and `Masked` tells it.
template <std::size_t Length, bool Secret = false>
class CInstruCmdLoaderData : public CInstruCmdLoaderCall {
public:
    using CInstruCmdLoaderCall::CInstruCmdLoaderCall;
    const std::array<std::uint8_t, Length>& Data() const { return m_data; }
    bool Masked() const { return m_masked; }

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override {
        return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
            if (!IsElementNamed(child, "Data"))
                return std::nullopt;
            if (Secret && ElementText(child) == QLatin1String(kInstruMaskedText)) {
                m_data.fill(0);
                m_masked = true;
                return kParseRead;
            }
            m_masked = false;
            const InstruReadContext context = ReadingContext();
            m_dataRead = ReadHexBytesSeparated(child, m_data.data(), Length, &context, &store);
            return ParseOutcome(m_dataRead);
        });
    }
    std::uint16_t BigEndianWord(std::size_t at) const {
        return static_cast<std::uint16_t>((m_data[at] << 8) | m_data[at + 1]);
    }

    std::array<std::uint8_t, Length> m_data{};
    bool m_masked = false;
    bool m_dataRead = false;
};

// The program image, the daughter-board image and the label table of a
// program write, read or comparison, each with the flag of its reading.
class CInstruCmdLoaderProgram : public CInstruCmdLoaderCall {
public:
    CInstruCmdLoaderProgram(std::int16_t family, std::uint8_t code, QString name);
    ~CInstruCmdLoaderProgram() override;
    bool HasCarteFille() const { return m_hasCarteFille; }
    bool HasLabels() const { return m_hasLabels; }

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;
    // FONC_MET, for the program write only.
    virtual std::optional<int> ParseMetier(const pugi::xml_node&) { return std::nullopt; }

    std::unique_ptr<CodeImage> m_image;
    std::unique_ptr<CInstruCarteFilleImage> m_carteFille;
    std::unique_ptr<CInstruLabelImage> m_labels;
    bool m_hasCarteFille = false;
    bool m_hasLabels = false;
};

#define K52_INSTRU_LOADER_COMMAND(Class, Base)                                        \
    class Class final : public Base {                                                 \
    public:                                                                           \
        using BaseClass = Base;                                                       \
        using BaseClass::BaseClass;                                                   \
                                                                                      \
    protected:                                                                        \
        void Call(CDllK52DC46& loader, std::int32_t* result) override;                \
    };

// Without input of their own.
K52_INSTRU_LOADER_COMMAND(CInstruCmdEtat, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdCompatibilite, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdExistePasswd, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdListerMetier, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdDebutMonitoring, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdFinMonitoring, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireParams, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireDonnees, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireDonneesSansParam, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireEcran, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdInitEtMarche, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdInitRetourSectEtMarche, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdIS49Marche, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdIS49Arret, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireHeure, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireConfProg, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEffacerMetier, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdVerifierGammeProduit, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdStatus, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireVIRBoot, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdGammeProduitK52, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireVIRBootloader, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireTabConf, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdKeepAlive, CInstruCmdLoaderCall)
// The monitoring's direct parameter read, after which the paged read asks
// for its pages itself.
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre72, CInstruCmdLoaderCall)
// The command a program write sends last, when it resets the data logs.
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre74, CInstruCmdLoaderCall)
// The controller's daughter-board messages, read into a scratch configuration.
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre76, CInstruCmdLoaderCall)
// The data-log reading: the area's size and offsets, the labels, the
// daughter-board parameters, and the end of the reading.
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre77, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre78, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre79, CInstruCmdLoaderCall)
K52_INSTRU_LOADER_COMMAND(CInstruCmdOrdre83, CInstruCmdLoaderCall)

// Order 10's listing issues order 11 itself, once per plug-in it lists.
class CInstruCmdVersionMetier final : public CInstruCmdLoaderInputsOnly {
public:
    using CInstruCmdLoaderInputsOnly::CInstruCmdLoaderInputsOnly;
};

// With a fixed `Data`.
using CInstruCmdLoaderSecretData = CInstruCmdLoaderData<32, true>;
K52_INSTRU_LOADER_COMMAND(CInstruCmdVerifPasswd, CInstruCmdLoaderSecretData)
K52_INSTRU_LOADER_COMMAND(CInstruCmdForcage, CInstruCmdLoaderData<8>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdForceBouton, CInstruCmdLoaderData<8>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcritSimuTime, CInstruCmdLoaderData<10>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcritNbrCycleSimu, CInstruCmdLoaderData<5>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEffacerSlot, CInstruCmdLoaderData<10>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdModifierLangue, CInstruCmdLoaderData<10>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdTesterLangue, CInstruCmdLoaderData<10>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdDebutConnexion, CInstruCmdLoaderData<10>)
K52_INSTRU_LOADER_COMMAND(CInstruCmdFinConnexion, CInstruCmdLoaderData<10>)
// The simulation cycle: the bridge traces the monitoring image it sends as
// `Data`, so a recorded cycle replays with that image; one recorded without
// it sends none, as the bridge does without a monitoring image.
K52_INSTRU_LOADER_COMMAND(CInstruCmdDC46RunSimu, CInstruCmdLoaderData<128>)

// With the program images. The program read takes the daughter-board image
// and the labels it was recorded with, the buffers it reads them into.
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireProgramme, CInstruCmdLoaderProgram)
K52_INSTRU_LOADER_COMMAND(CInstruCmdLireEtComparer, CInstruCmdLoaderProgram)
K52_INSTRU_LOADER_COMMAND(CInstruCmdComparer, CInstruCmdLoaderProgram)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEffacerProgramme, CInstruCmdLoaderProgram)
K52_INSTRU_LOADER_COMMAND(CInstruCmdCalculChecksum, CInstruCmdLoaderProgram)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcrireTabConf, CInstruCmdLoaderProgram)

class CInstruCmdEcrireProgramme final : public CInstruCmdLoaderProgram {
public:
    using CInstruCmdLoaderProgram::CInstruCmdLoaderProgram;

protected:
    std::optional<int> ParseMetier(const pugi::xml_node& child) override;
    void Call(CDllK52DC46& loader, std::int32_t* result) override;

private:
    std::vector<std::uint8_t> m_metier;  // allocated when FONC_MET is met
};

// The plug-in load: each entry's library routine is looked up before the call.
class CInstruCmdChargerMetier final : public CInstruCmdBaseMetier {
public:
    using CInstruCmdBaseMetier::CInstruCmdBaseMetier;
    bool Execute(IInstruFrame* frame) override;
};

// With a clock record (HEURE_DATE).
class CInstruCmdLoaderClock : public CInstruCmdLoaderCall {
public:
    using CInstruCmdLoaderCall::CInstruCmdLoaderCall;

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;
    std::array<std::uint8_t, 16> m_clock{};
};
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcrireHeure, CInstruCmdLoaderClock)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcrireHeureEte, CInstruCmdLoaderClock)
K52_INSTRU_LOADER_COMMAND(CInstruCmdEcrireHeureDerive, CInstruCmdLoaderClock)

// With a firmware or boot-loader binary (BIN_K7) and its option byte.
class CInstruCmdLoaderBinary : public CInstruCmdLoaderCall {
public:
    using CInstruCmdLoaderCall::CInstruCmdLoaderCall;

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;
    std::vector<std::uint8_t> m_binary;
    std::uint8_t m_option = 0;  // FollowBtld or TypeDevice
};
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerFirmwareBase, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerBootloaderBase, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerFirmwareFille, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerBootloaderFille, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerFirmwareExt, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdChargerFirmwareExtW3TN, CInstruCmdLoaderBinary)
K52_INSTRU_LOADER_COMMAND(CInstruCmdIdentiteBootExtensionW3TN, CInstruCmdLoaderBinary)

class CInstruCmdEnregistrerFichier final : public CInstruCmdLoaderCall {
public:
    using CInstruCmdLoaderCall::CInstruCmdLoaderCall;

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;
    void Call(CDllK52DC46& loader, std::int32_t* result) override;

private:
    QString m_path;
};


#undef K52_INSTRU_LOADER_COMMAND

// Family 461: a raw loader call from its recorded request bytes.
class CInstruCmdDC46Execute final : public CInstruCmdBase {
public:
    static constexpr std::size_t kRequestMax = 40000;
    static constexpr std::uint32_t kDefaultResponse = 40000;

    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    std::vector<std::uint8_t> m_request;
    std::uint32_t m_responseSize = 0;
    std::uint8_t m_progress = 0;
};
