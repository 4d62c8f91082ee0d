// A block that is nothing but its type's model record: no pictures, no
// texts of its own. It stands in wherever a block of a type is needed for
// its pins alone (a consumer of an exposed output while a macro definition
// is checked).
#pragma once

#include "fct/FctBase.h"

class CFctModelBlock : public CFctBase {
public:
    explicit CFctModelBlock(std::uint16_t type);
    ~CFctModelBlock() override;

    std::uint16_t GetType() const override { return m_type; }
    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 0; }
    int GetPictureIndex() override { return 0; }
    QString GetName() override { return {}; }
    QString GetChoiceName(std::uint8_t) override { return {}; }
    void SetFamily(std::uint32_t) override {}
    // The type's record from the model library; 0 when it has none.
    int LoadModel() override;
    void FreeModel() override;
    BlockModelRecord* GetModel() const override { return m_model; }

private:
    std::uint16_t m_type;
    BlockModelRecord* m_model = nullptr;
};
