// The program's blocks in the summary tables: each answers from its block
// class.
#include "print/PrintTableBlock.h"

#include "BlockInstance.h"
#include "dev/DevBase.h"
#include "doc/DocGraph.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "print/TableLayout.h"

namespace {

// Adapts one function block to the interface the table view reads, passing nearly every question
// straight to the block. It holds a reference and no copy, so the document's block must outlive
// this object.
class CFctTableBlock : public IPrintTableBlock {
public:
    explicit CFctTableBlock(CFctBase& block) : m_block(block) {}

    std::uint16_t Type() const override { return m_block.GetType(); }
    bool HasPhysicalPoint() const override { return m_block.HasPhysicalOutput(); }
    bool IsMacro() const override { return m_block.IsMacroType(); }
    QString NumberLabel() const override { return m_block.FormatNumber(); }
    // Parameter 0 holds the point: its number in the low 5 bits, the place
    // (0 the controller, else the extension's position) above.
    QString IoLabel(bool input) const override
    {
        // For a value of 67, the low five bits give point 3 and the shift by 5 gives place 2.
        const std::int32_t point = m_block.GetEffectiveParamValue(0);
        return GetDocumentIoLabel(point & 0x1F, input, point >> 5);
    }
    k52::platform::PictureHandle Symbol() override
    {
        const std::uint16_t type = m_block.GetType();
        // Types 42 to 48 show their icon bitmap; the others show the picture of their current
        // index.
        return type >= 42 && type <= 48 ? m_block.GetIconBitmap() : m_block.GetPicture(m_block.GetPictureIndex());
    }
    QString FunctionName() override
    {
        return m_block.GetChoiceName(static_cast<std::uint8_t>(m_block.GetPictureIndex()));
    }
    QString ModifText() override
    {
        const BlockInstance* instance = m_block.GetInstance();
        // A block without an instance counts as not having the directive, so the null check must
        // come first.
        return ModifColumnText(m_block.GetType(), instance && instance->TypeDirective == 1);
    }
    QString PowerCutText() override
    {
        return PowerCutColumnText(m_block.GetType(), m_block.HasPowerCutParam(), m_block.IsPowerCutRetentionOn());
    }
    QString Summary() override { return m_block.GetParamSummary(); }
    k52::platform::SurfaceRect MeasureSummary(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override
    {
        return m_block.MeasureParamSummary(dc, rect);
    }
    void DrawSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        m_block.DrawParamSummary(dc, rect);
    }
    QString Comment() const override { return m_block.GetCommentText(); }
    QString DetailTitle() override { return m_block.GetChoiceTitle(0); }
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override
    {
        return m_block.MeasureDetails(dc, rect);
    }
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        m_block.DrawDetails(dc, rect);
    }

private:
    CFctBase& m_block;
};

}  // namespace

// Wraps the document's function blocks in the order the graph lists them. The result is empty
// without a graph, and it refers to the document's blocks, so it must not be used after they are
// gone.
PrintTableBlocks DocumentTableBlocks(CIhmProjetDoc& document)
{
    PrintTableBlocks blocks;
    IDocGraph* graph = document.GetDocGraph();
    if (!graph)
        return blocks;
    for (IDocBlock* block : graph->GetBlocks()) {
        // The cast gives null for an object of another class as well as for a block without an
        // object, and the test below skips both.
        auto* function = dynamic_cast<CFctBase*>(block->GetObject());
        // A macro's own blocks print with the macro, not as rows; the macro
        // block, numbered in the macros' range, is a row.
        if (function && (!function->IsInMacro() || function->IsMacroType()))
            blocks.push_back(std::make_unique<CFctTableBlock>(*function));
    }
    return blocks;
}
