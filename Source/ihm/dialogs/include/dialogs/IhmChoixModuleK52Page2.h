// The second page of the controller choice: up to two extensions that the
// chosen controller accepts, in places 1.N (position 2) and 2.N (position
// 3), with the controller's summary and the I/O totals.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/IhmCtrlColorPropertyPage.h"

class CDevCatalogue;
class CDevExtension;
class CDevVexa;
class CIhmChoixModulePicture;
class CIhmCtrlList;
class CIhmK7Button;
class QLabel;

class CIhmChoixModuleK52Page2 : public CIhmCtrlColorPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 378;
    static constexpr int kList = 8300;
    static constexpr int kAdd = 8306;
    static constexpr int kRemove = 8310;
    static constexpr int kHeading = 8320;
    static constexpr int kPlaceButtons[] = {8578, 8579, 8584};
    static constexpr int kPlaceCaptions[] = {2189, 2190, 2191};
    static constexpr int kTotals = 8336;
    static constexpr int kComments = 8706;
    static constexpr int kBackground = 8330;
    static constexpr int kMaxExtensions = 2;

    explicit CIhmChoixModuleK52Page2(CDevCatalogue* catalogue, QWidget* parent = nullptr);
    ~CIhmChoixModuleK52Page2() override;

    // The controller to show (page 1's selection).
    void SetController(CDevVexa* controller) { m_controller = controller; }
    CDevVexa* GetController() const { return m_controller; }
    // The chosen list becomes copies of the controller's extensions in
    // places 2 and 3; the next activation fills the page again.
    void PresetExtensions(const CDevVexa& controller);
    // Deletes the chosen extensions that the controller does not accept.
    void DropIncompatible(const CDevVexa& controller);
    const std::vector<std::unique_ptr<CDevExtension>>& GetExtensions() const { return m_chosen; }
    // The chosen list, handed to the caller.
    std::vector<std::unique_ptr<CDevExtension>> TakeExtensions();
    int PlacesInUse() const { return m_placesInUse; }
    CIhmCtrlList* List() const { return m_list; }
    CIhmK7Button* PlaceButton(int place) const { return m_places.at(static_cast<std::size_t>(place)); }

    bool OnSetActive() override;
    void Add();
    void Remove();
    bool OnCommand(int id) override;

private:
    void Fill();
    void ShowController();
    void ShowPlaces();
    void ShowInPlace(int place, const CDevExtension* extension);
    QString PictureOf(const QString& reference) const;
    void UpdateButtons();

    CDevCatalogue* m_catalogue;
    const CDevVexa* m_filledFor = nullptr;
    CDevVexa* m_controller = nullptr;
    std::vector<std::unique_ptr<CDevExtension>> m_chosen;
    int m_placesInUse = 0;
    bool m_listPreset = false;
    CIhmCtrlList* m_list;
    CIhmChoixModulePicture* m_background;
    std::array<CIhmK7Button*, 3> m_places{};
    std::array<QLabel*, 4> m_summary{};
};
