// The controller choice wizard: the controller on the first page, up to two
// extensions on the second. After OK the caller takes the catalogue's
// controller (its operating mode 2 selected) and the extension copies.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/PropertySheet.h"

class CDevCatalogue;
class CDevExtension;
class CDevVexa;
class CIhmChoixModuleK52Page1;
class CIhmChoixModuleK52Page2;

class CIhmChoixModuleK52 : public k52::ui::PropertySheet {
    Q_OBJECT
public:
    static constexpr std::int32_t kHelpTopic = 10007;
    static constexpr std::uint16_t kChosenMode = 2;

    // `current`: its catalogue twin (same reference and kind) is selected
    // first. With `preset` as well, the second page starts from copies of
    // the preset's extensions. The program type is not used; `option` is
    // kept for the caller.
    CIhmChoixModuleK52(QWidget* parent, CDevCatalogue* catalogue, const CDevVexa* current, const CDevVexa* preset,
                       int programType, int option);
    ~CIhmChoixModuleK52() override;

    // 0 the controller page, 1 the extension page; at once when shown.
    void SetStartPage(int page);
    int GetOption() const { return m_option; }

    // After OK: the catalogue's controller (not the caller's to delete),
    // null when none was chosen, and the chosen extensions at positions 2, 3.
    CDevVexa* GetChosenController() const;
    std::vector<std::unique_ptr<CDevExtension>> TakeChosenExtensions();

    CIhmChoixModuleK52Page1* Page1() const { return m_page1; }
    CIhmChoixModuleK52Page2* Page2() const { return m_page2; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;

private:
    void OnNext();
    void OnBack();
    void OnFinish();
    // Deletes the chosen extensions that page 1's controller refuses.
    void DropRefusedExtensions();
    bool ShowPage2();

    CIhmChoixModuleK52Page1* m_page1;
    CIhmChoixModuleK52Page2* m_page2;
    int m_startPage = 0;
    int m_option;
    bool m_initialised = false;
};
