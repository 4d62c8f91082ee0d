// The controller's front face: its 4 x 18 display, the status icons and the
// six keys. It shows the screen image the document's monitor thread last
// read and queues every press and release of a key (mouse or keyboard) to
// that thread; it never plays the controller's menus itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "controls/IhmDragAndDrop.h"
#include "gfx/GfxIconeBar.h"
#include "views/IhmZoomView.h"

#include <memory>

class CGfxBitmapRes;
class CGfxCarre;
class CGfxNote;
class CIhmProjetDoc;
class IGfxDiagramView;

inline constexpr std::uint32_t kFrontFaceViewKind = 0x10000004;

// A zoom view that never zooms or scrolls: the face keeps its pixels.
class CIhmFaceAvantView : public CIhmZoomView, public CIhmDragAndDrop {
    Q_OBJECT
public:
    static constexpr int kScreenBytes = 156;
    static constexpr int kRows = 4;
    static constexpr int kColumns = 18;
    static constexpr int kCells = kRows * kColumns;
    static constexpr int kIconCount = 10;
    static constexpr int kRefreshMs = 100;
    // Key bits of the target's key byte.
    static constexpr std::uint8_t kKeyOk = 0x01;
    static constexpr std::uint8_t kKeyEsc = 0x02;
    static constexpr std::uint8_t kKeyPlus = 0x04;
    static constexpr std::uint8_t kKeyMinus = 0x08;
    static constexpr std::uint8_t kKeyB = 0x10;
    static constexpr std::uint8_t kKeyA = 0x20;

    using DocumentSource = std::function<CIhmProjetDoc*()>;

    explicit CIhmFaceAvantView(QWidget* parent = nullptr);
    ~CIhmFaceAvantView() override;

    // The project document the face serves (the active one).
    void SetDocumentSource(DocumentSource source) { m_document = std::move(source); }

    // Takes a 156-byte screen image; an image without screen (first cell
    // 0xFF00 or above) leaves the update flag set and the display as it was.
    void SetDisplayContents(const std::uint8_t* image, std::size_t size);
    // 72 spaces, no icon, and a full repaint on the next image.
    void ClearDisplay();
    // Whether the next image is wanted even when it says nothing changed.
    bool IsRepaintNeeded() const { return m_repaintNeeded; }
    void RedrawView() { Viewport()->repaint(); }

    // The display's text as drawn: four rows of 18, joined by " \n".
    QString DisplayText() const { return m_text; }
    std::uint32_t IconMask() const { return m_iconMask; }
    // The status icons: one bar of ten, shown by the icon mask.
    const CGfxIconeBar& IconBar() const { return m_iconBar; }
    // The face's graphic objects: the panel's picture, the display's text and
    // the keys' hit areas.
    const CGfxBitmapRes& Background() const { return *m_background; }
    const CGfxNote& DisplayNote() const { return *m_display; }
    const CGfxCarre& KeySquare(int place) const { return *m_keySquares[static_cast<std::size_t>(place)]; }
    // The panel picture's rectangle.
    QSize GetFaceSize() const;
    QRect DisplayRect() const { return {58, 42, 235, 100}; }
    // The hit area of a key (its bit), empty for another value.
    static QRect KeyRect(std::uint8_t key);

    bool SetRefreshTimer(bool on);
    bool IsRefreshing() const { return m_refreshing; }
    // One tick of the refresh timer: the active document refreshes the face.
    void OnRefreshTick();

    // The keyboard's keys of the face, wherever the focus is in the frame.
    void HandleKey(int key, bool press, bool autoRepeat);

    // What a drag over the face meets: this view, of the face's kind, over
    // the project it serves.
    std::uint32_t GetWindowHandle() override { return m_windowId; }
    std::uint32_t GetTargetKind() override { return kFrontFaceViewKind; }
    IFctDocument* GetActiveDocument() override;

protected:
    void OnPaintViewport(QPaintEvent& event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The panel's picture and its size.
    static constexpr std::uint32_t kFacePicture = 137;
    static constexpr int kFaceWidth = 350;
    static constexpr int kFaceHeight = 223;

    std::uint8_t KeyAt(const QPoint& point) const;
    void SendKeys();
    bool KeysAllowed(bool keyboard) const;
    void BuildDisplay();
    void BuildFace();
    void DrawFace(QPainter& painter);
    void DrawDisplay(QPainter& painter) const;
    void DrawIcons(QPainter& painter);
    // The bar takes the mask; only the icons that change are repainted.
    void SetIconMask(std::uint32_t mask);
    void UpdateCursor(const QPoint& point, Qt::MouseButtons buttons);

    DocumentSource m_document;
    std::uint32_t m_windowId;
    std::array<std::uint8_t, kScreenBytes> m_buffer{};
    std::array<char16_t, kCells> m_chars{};
    QString m_text;
    std::uint32_t m_iconMask = 0;
    CGfxIconeBar m_iconBar;
    std::unique_ptr<CGfxBitmapRes> m_background;
    std::unique_ptr<CGfxNote> m_display;
    // Left to right: A, B, -, +, ESC, OK.
    std::array<std::unique_ptr<CGfxCarre>, 6> m_keySquares;
    // The face as the icon bar's view: 1:1, no scroll.
    std::unique_ptr<IGfxDiagramView> m_iconView;
    bool m_updating = false;
    bool m_drawnWithoutDisplay = false;
    bool m_repaintNeeded = true;
    bool m_refreshing = false;
    std::uint8_t m_keyboardKeys = 0;
    std::uint8_t m_mouseKeys = 0;
    QTimer m_timer;
};
