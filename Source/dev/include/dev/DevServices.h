// What the device descriptions ask of the rest of the workshop: the
// block-model library, the active document, the user and the painter. Each is
// a small interface that its owner fills in; tests install fakes.
#pragma once

#include "DeviceRecords.h"
#include "ExecutionTimeTable.h"

#include <QRect>
#include <QString>

#include <cstdint>

class CDevCatalogue;
class CDevVexa;

// The block-model library's registries of controller and extension records,
// as its bridge offers them.
class IDevModelLibrary {
public:
    virtual ~IDevModelLibrary() = default;
    // Whether a controller record is registered under the catalogue number.
    virtual bool GetModeleK5(std::uint32_t catalogueNumber) = 0;
    virtual bool AddModeleK5(std::uint32_t catalogueNumber, const DES_K7& record) = 0;
    virtual bool RemoveModeleK5(std::uint32_t catalogueNumber) = 0;
    // Whether an extension record is registered under its family and reference.
    virtual bool GetModeleX(std::uint8_t family, const char reference[8]) = 0;
    virtual bool AddModeleX(std::uint8_t family, const char reference[8], const DES_X_K5& record) = 0;
    // Registers the execution-time table of a performance category.
    virtual bool AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table) = 0;
    // Whether the bridge shows the library's refusals.
    virtual bool GetErrorDisplay() const = 0;
    virtual void SetErrorDisplay(bool on) = 0;
};

// The plug-in block libraries loaded in the process.
class IDevPluginLibraries {
public:
    virtual ~IDevPluginLibraries() = default;
    // Adds the execution-time descriptors of every loaded plug-in library to
    // the table (the newest version per block type) and updates its count.
    virtual void MergeDescripteurs(ExecutionTimeTable& table) = 0;
};

// The program settings of the active document that the controller box shows.
struct DevProgramSettings {
    std::uint16_t cycleMultiple = 0;
    std::uint8_t watchdog = 0;           // 0 inactive, 1 alarm, 2 error
    std::uint8_t pwmFrequency = 0;       // code 0 to 5
    std::uint8_t inputFilter = 0;        // 1 fast, 2 slow
    std::uint8_t dateFormat = 0;         // 0 dd/mm/yyyy, 1 mm/dd/yyyy, 2 yyyy/mm/dd
    std::uint8_t frontPanelRestriction = 0;  // low four bits: 1 restricted, 0 free
    std::uint8_t summerWeek = 0;         // 1 to 5 (5: last Sunday)
    std::uint8_t summerMonth = 0;        // 1 to 12
    std::uint8_t winterWeek = 0;
    std::uint8_t winterMonth = 0;
    bool summerTimeChange = false;       // the change of summer and winter time is on
};

// The active project document, as the descriptions see it.
class IDevDocumentHost {
public:
    virtual ~IDevDocumentHost() = default;
    // The controller of the active document; null without one.
    virtual CDevVexa* GetActiveController() = 0;
    // False without an active document, program graph or program table.
    virtual bool GetProgramSettings(DevProgramSettings& settings) = 0;
};

// What the descriptions ask of the user.
class IDevUserHost {
public:
    virtual ~IDevUserHost() = default;
    // The controller list of the catalogue without a Cancel button; null when
    // the dialog is closed without a choice.
    virtual CDevVexa* ChooseController(CDevCatalogue& catalogue) = 0;
};

// Measuring and drawing text blocks (tabs expanded) and icon lines; the user
// interface implements it with its painter.
class IDevDrawContext {
public:
    virtual ~IDevDrawContext() = default;
    // The rectangle that the text needs, from the top left of `rect`.
    virtual QRect MeasureText(const QString& text, const QRect& rect) = 0;
    virtual void DrawText(const QString& text, const QRect& rect) = 0;
    // The rectangle of an icon line (a check icon and a text by number).
    virtual QRect MeasureIconText(std::uint32_t textNumber, const QRect& rect) = 0;
    virtual void DrawIconText(std::uint32_t textNumber, const QRect& rect, bool checked) = 0;
};

// The process's services (not owned); null when none is installed.
void SetDevModelLibrary(IDevModelLibrary* library);
IDevModelLibrary* GetDevModelLibrary();
void SetDevDocumentHost(IDevDocumentHost* host);
IDevDocumentHost* GetDevDocumentHost();
void SetDevUserHost(IDevUserHost* host);
IDevUserHost* GetDevUserHost();

// The plug-in libraries (not owned); null when none is loaded, which adds
// nothing to the execution-time tables.
void SetDevPluginLibraries(IDevPluginLibraries* libraries);
IDevPluginLibraries* GetDevPluginLibraries();

// Application settings that the catalogues read: the language index of the
// texts catalogues (0 until the application sets it) and the
// catalogue-authoring switch (off until set), with which each catalogue load
// first scrambles the plain file lying next to the catalogue.
void SetDevLanguageIndex(unsigned index);
unsigned GetDevLanguageIndex();
void SetDevCatalogueAuthoring(bool on);
bool IsDevCatalogueAuthoring();

// The controller catalogue of the process: the one that
// CDevCatalogueK52::GetDevCatalogue creates, or one installed in its place
// (tests); null before either.
CDevCatalogue* GetDevCatalogue();
// Installs the catalogue (not owned) that GetDevCatalogue answers.
void SetDevCatalogue(CDevCatalogue* catalogue);
