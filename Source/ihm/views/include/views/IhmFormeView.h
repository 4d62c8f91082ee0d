// The drawing layer of the diagram views: the drawing tool (line,
// rectangle, ellipse, text box, picture), the colours, width and border of
// new shapes, shapes drawn by dragging, selected shapes resized by their
// handles and restyled, the picture choice and the cursor that tells what a
// click would do. The edit view calls the three mouse parts first and goes
// on with its own handling when they decline.
#pragma once

#include "gfx/GfxEvents.h"
#include "platform/ui/Commands.h"
#include "views/IhmBaseView.h"

#include <QCursor>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class CGfxSelection;

// Drawing commands, their styling commands and the drawing toolbar's.
namespace formecmd {
inline constexpr unsigned kLine = 32793;
inline constexpr unsigned kRectangle = 32794;
inline constexpr unsigned kEllipse = 32795;
inline constexpr unsigned kTextBox = 32902;
inline constexpr unsigned kPicture = 32912;
inline constexpr unsigned kWidthSingle = 32786;
inline constexpr unsigned kWidthDouble = 32787;
inline constexpr unsigned kWidthTriple = 32788;
inline constexpr unsigned kApplyWidth = 32796;
inline constexpr unsigned kApplyLineColour = 32797;
inline constexpr unsigned kApplyFillColour = 32798;
inline constexpr unsigned kBorder = 32913;
inline constexpr unsigned kChooseLineColour = 33062;
inline constexpr unsigned kChooseFillColour = 33063;
inline constexpr unsigned kBarWidthMenu = 32932;
inline constexpr unsigned kBarLineColour = 32933;
inline constexpr unsigned kBarFillColour = 32934;
}  // namespace formecmd

// The style events the shape view sends the selected shapes.
namespace formeevent {
inline constexpr std::uint32_t kLineColour = gfx::kEventLineColour;
inline constexpr std::uint32_t kFillColour = gfx::kEventFillColour;
inline constexpr std::uint32_t kLineWidth = gfx::kEventLineWidth;
inline constexpr std::uint32_t kBorder = gfx::kEventBorder;
inline constexpr std::uint32_t kQueryBorder = gfx::kEventQueryBorder;
}  // namespace formeevent

namespace formetext {
inline constexpr std::uint32_t kUndoDrawShape = 39013;
inline constexpr std::uint32_t kUndoLineColour = 39014;
inline constexpr std::uint32_t kUndoFillColour = 39015;
inline constexpr std::uint32_t kUndoLineWidth = 39016;
inline constexpr std::uint32_t kUndoResize = 39017;
inline constexpr std::uint32_t kUndoBorder = 39028;
inline constexpr std::uint32_t kPictureOutside = 37211;
inline constexpr std::uint32_t kPictureFiles = 36017;
inline constexpr std::uint32_t kFileAccess = 37095;  // "Erreur lors de l'accès au fichier : %s"
}  // namespace formetext

// Which selection handle the pointer rests on.
enum : int {
    kHandleNone = 0,
    kHandleLeft = 1,
    kHandleRight = 2,
    kHandleTop = 3,
    kHandleTopLeft = 4,
    kHandleTopRight = 5,
    kHandleBottom = 6,
    kHandleBottomLeft = 7,
    kHandleBottomRight = 8,
    kHandleMove = 9,
};

class CIhmFormeView : public CIhmBaseView {
    Q_OBJECT
public:
    explicit CIhmFormeView(QWidget* parent = nullptr);
    ~CIhmFormeView() override;

    // --- the style of new shapes and the tool ---------------------------------------
    // The view whose style, tool, handle and shape gesture this pane uses:
    // itself, or the master view for a clone pane (the picture path stays
    // the pane's own).
    virtual CIhmFormeView& ShapeStateOwner() { return *this; }
    // The getters give the member itself so that callers read and write it;
    // the clone pane forwards them to its master view (all but the picture).
    virtual std::uint32_t* GetLineColor();
    virtual std::uint32_t* GetFillColor();
    virtual std::uint8_t* GetLineWidth();
    virtual std::uint32_t* GetBorder();
    virtual QString GetImagePath() const;
    virtual void SetImagePath(const QString& path);
    virtual std::uint32_t* GetHandleArmed();
    virtual std::uint32_t* GetHandleCode();
    // The drawing command armed, 0 for none.
    virtual std::uint32_t* GetDrawingTool();
    // Width, border, tool and handle go back to their start; the colours and
    // the picture path stay.
    void ResetEditState() override;

    // --- mouse parts, the point in document units ------------------------------------
    // 1 when the press was taken (a shape started or a resize begun).
    virtual int OnLButtonDownShape(BasePoint point, Qt::KeyboardModifiers modifiers);
    // 1 when the move was handled here.
    virtual int OnMouseMoveShape(BasePoint point, Qt::KeyboardModifiers modifiers);
    virtual void OnLButtonUpShape(Qt::KeyboardModifiers modifiers);
    // The cursor while debugging or simulating: 907 over what a click acts on.
    virtual void SetMonitorCursor(BasePoint point);
    // The cursor as the window shows it while no gesture overrides it.
    void SetViewCursor(const QCursor& cursor);

    // --- commands -----------------------------------------------------------------------
    // Arms the command, or disarms it when it is the one armed.
    void OnDrawTool(unsigned command);
    // The picture file is asked for; on OK the picture command is toggled.
    void OnInsertImage();
    void OnLineWidth(unsigned command);
    void OnApplyLineWidth();
    void OnApplyLineColor();
    void OnApplyFillColor();
    void OnBorder();
    void OnChooseLineColor();
    void OnChooseFillColor();
    void OnDrawingBarCommand(unsigned command);
    // The drawing commands are enabled while the main window's menu bar
    // holds the drawing menu (true without a main window: the update
    // handlers then leave the command as it is); `checked` is set for the
    // armed tool, the current width and the first selected shape's border.
    bool IsDrawCommandEnabled(unsigned command, bool* checked);

    // --- the steps of the gestures -----------------------------------------------------
    void CreateShapeFromTrack(unsigned command);
    void ApplyStyleToSelection(std::uint32_t event);
    void BeginResize();
    void MoveResizeOutlines(BasePoint point);
    void DrawResizeOutlines();
    void CommitResize();
    void SetHandleCursor();
    void UpdateColorButtons();
    virtual void DrawTrackFocusRect();

    // The rubber band of the shape being drawn, in document units.
    const BaseRect& GetShapeTrackRect() { return ShapeStateOwner().m_shapeTrack; }
    BasePoint GetShapeAnchor() { return ShapeStateOwner().m_shapeAnchor; }
    // The records of the shapes being resized.
    const std::vector<CPosRectObj>& GetResizeRecords() { return ShapeStateOwner().m_resizeRecords; }
    // The pixel size of the picture file, (0, 0) when it cannot be read or
    // would be refused as too large to decode.
    static QSize PictureFileSize(const QString& path);

    // --- the project file -----------------------------------------------------------
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;

    // --- the window's mouse: the shape parts first, then the base view's -----------
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint client) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client) override;

private:
    void InstallShapeCommands();
    // The colour dialog over the colour; true when the user chose one.
    bool ChooseColour(std::uint32_t& colour);
    // The handle under the point among the selected frames' (the first that
    // answers), stored with its cursor; true when one is armed.
    bool TestHandles(BasePoint point);
    bool IsPictureOutside(const BaseRect& track);
    void ShowShapeTrack();
    BaseRect ShapeSheet();

    std::uint32_t m_lineColour = 0x000000;
    std::uint32_t m_fillColour = 0xFFFFFF;
    std::uint8_t m_lineWidth = 1;
    std::uint32_t m_border = 1;
    QString m_imagePath;
    std::uint32_t m_handleArmed = 0;
    std::uint32_t m_handleCode = kHandleNone;
    std::uint32_t m_drawingTool = 0;
    BasePoint m_shapeAnchor{};
    BaseRect m_shapeTrack{};
    std::vector<CPosRectObj> m_resizeRecords;
    bool m_resizeFirstMove = true;
};
