// The frame's bottom strip: the state of the link with the controller, the
// active diagram's zoom between its zoom-out and zoom-in pictures, and the
// gauge of long operations with its percentage.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class CIhmK7Button;

// The connection session kept for no particular document, as the strip
// shows it.
class IIhmLinkSession {
public:
    virtual ~IIhmLinkSession() = default;
    virtual bool Exists() = 0;
    virtual bool IsEthernet() = 0;
    // 2 when open.
    virtual int GetState() = 0;
    virtual QString GetText() = 0;
    virtual void Close() = 0;
};

class CIhmK7BarZoomJauge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr std::uint32_t kCmdZoomIn = 42112;
    static constexpr std::uint32_t kCmdZoomOut = 42113;
    static constexpr std::uint32_t kCmdEthernet = 42216;
    static constexpr std::uint32_t kCmdUsb = 42217;
    static constexpr int kGaugeWidth = 180;
    static constexpr int kTextWidth = 50;

    using CommandSink = std::function<void(std::uint32_t)>;

    CIhmK7BarZoomJauge();
    ~CIhmK7BarZoomJauge() override;

    // The zoom pictures from the program folder; true.
    bool LoadZoomBitmaps();
    // Builds the strip under `parent` (a platform bar takes it as its
    // widget) with its two link buttons.
    bool Create(QWidget* parent, int id, unsigned style);
    bool IsBuilt() const { return m_built; }
    void RecalcLayout();

    // Redraws the percentage only when it changed.
    void SetZoom(unsigned percent);
    bool SetGauge(int maximum, int position);
    void SetZoomButtonsActive(bool active);
    void SetGaugeVisible(bool visible);

    // Where zoom clicks go: the frame's command route.
    void SetCommandSink(CommandSink sink) { m_sink = std::move(sink); }
    // The session the link buttons show (not owned), read at once.
    void SetLinkSession(IIhmLinkSession* session);
    // Reads the session: which button shows, checked when open, its tooltip;
    // run by the window's command update of 42216 and 42217.
    void UpdateConnectionState();
    // A click on either link button closes the session.
    void OnLinkButton();

    unsigned GetZoom() const { return m_zoom; }
    QString ZoomText() const;
    // "0%" without a usable maximum.
    QString GaugeText() const;
    bool IsGaugeShown() const { return m_gaugeShown; }
    // The filled width of a gauge inside of that width.
    int GaugeFill(int insideWidth) const;
    QRect ZoomOutRect() const { return m_zoomOutClick; }
    QRect ZoomInRect() const { return m_zoomInClick; }
    QRect GaugeRect() const { return m_gaugeDrawn; }
    QRect GaugeTextRect() const { return m_gaugeTextDrawn; }
    CIhmK7Button* EthernetButton() const { return m_ethernet.get(); }
    CIhmK7Button* UsbButton() const { return m_usb.get(); }
    int PaintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Click(QPoint point);
    void DrawGauge(class QPainter& painter, const QRect& rect) const;

    std::unique_ptr<CIhmK7Button> m_ethernet;
    std::unique_ptr<CIhmK7Button> m_usb;
    QColor m_background;
    bool m_built = false;
    unsigned m_zoom = 100;
    int m_maximum = 1;
    int m_position = 0;
    bool m_zoomActive = false;
    bool m_gaugeShown = false;
    QImage m_zoomOut;
    QImage m_zoomIn;
    QRect m_zoomOutClick;
    QRect m_zoomInClick;
    QRect m_zoomOutDrawn;
    QRect m_zoomTextDrawn;
    QRect m_zoomInDrawn;
    QRect m_gaugeDrawn;
    QRect m_gaugeTextDrawn;
    bool m_sessionEthernet = false;
    bool m_sessionOpen = false;
    QString m_sessionText;
    CommandSink m_sink;
    IIhmLinkSession* m_session = nullptr;
    int m_paints = 0;
};
