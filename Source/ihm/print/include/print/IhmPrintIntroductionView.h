// The cover pages of a printout: the program's information (author, project,
// version), the controller and its extensions with their summaries, the
// program comment and the history as a table. A flow of blocks in screen
// pixels with page breaks; the same walk counts the pages and draws one.
#pragma once

#include <QFont>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "print/PrintSources.h"

class CIhmProjetDoc;
class IDevDrawContext;

inline constexpr std::uint32_t kViewKindPrintCover = 0x10000400;

// A device box: its caption over its summary, which the device measures
// and draws.
struct PrintCoverDevice {
    QString caption;
    std::function<void(IDevDrawContext& dc, QRect& rect)> measure;
    std::function<void(IDevDrawContext& dc, const QRect& rect)> draw;
};

struct PrintCoverContent {
    QString author;
    QString projectName;
    QString version;
    QString comment;
    // Date, author, version, comment; lowest index first.
    std::vector<std::array<QString, 4>> history;
    // The controller, then its extensions.
    std::vector<PrintCoverDevice> devices;
};

// What the cover shows of a document; the devices stay the document's.
PrintCoverContent DocumentCoverContent(CIhmProjetDoc& document);

class CIhmPrintIntroductionView : public IPrintPagedView {
public:
    explicit CIhmPrintIntroductionView(PrintCoverContent content, double screenDpi = 96);

    int Paginate(const QSizeF& pageSize) override;
    bool HasContent() const override { return true; }
    void DrawPage(QPainter& painter, int page) override;

    // The devices' font height after fitting the page width (tests).
    int DevicesFontHeight() const { return m_fontDevices.pixelSize(); }
    // Where page `page` (1-based) starts: the block (1 to 13) and, inside the
    // history table (12), the entry; {0, 0} past the end.
    struct Start {
        int block = 0;
        int row = 0;
        friend bool operator==(const Start&, const Start&) = default;
    };
    Start PageStart(int page) const;

private:
    struct HistoryColumn {
        QString header;
        int width = 0;
    };
    int Run(QPainter* painter, int drawPage, std::vector<Start>* starts) const;
    void FitDevicesFont();
    int DevicesRowWidth(const QFont& font) const;
    int DevicesHeight() const;
    void DrawDevices(QPainter& painter, int y) const;
    std::vector<HistoryColumn> HistoryColumns() const;
    int HistoryHeaderHeight(const std::vector<HistoryColumn>& columns) const;
    int HistoryRowHeight(const std::vector<HistoryColumn>& columns, const std::array<QString, 4>& entry) const;
    void DrawHistoryHeader(QPainter& painter, const std::vector<HistoryColumn>& columns, int y, int height) const;
    void DrawHistoryRow(QPainter& painter, const std::vector<HistoryColumn>& columns,
                        const std::array<QString, 4>& entry, int y, int height) const;

    PrintCoverContent m_content;
    QFont m_fontText;
    QFont m_fontTitle;
    QFont m_fontDevices;
    int m_nPageHeight = 1;
    int m_nPageWidth = 1;
    std::vector<Start> m_starts;
};
