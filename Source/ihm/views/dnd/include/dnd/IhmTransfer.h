// The transfer record's vocabulary: its clipboard format, purposes, the
// kinds of the windows that write it, and the window ids that stand for
// window handles in it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

// The purpose byte of a record.
inline constexpr std::uint8_t kTransferDrag = 0x80;
inline constexpr std::uint8_t kTransferCopy = 0x81;
inline constexpr std::uint8_t kTransferCut = 0x82;

// Kinds of the windows that take part in drag and drop.
inline constexpr std::uint32_t kDndKindEditView = 0x10000001;
inline constexpr std::uint32_t kDndKindSupervisionView = 0x10000002;
inline constexpr std::uint32_t kDndKindPalette = 0x10000008;  // also: a drag no view owns
inline constexpr std::uint32_t kDndKindCloneView = 0x10001000;
inline constexpr std::uint32_t kDndKindMacroView = 0x10004000;

// Drag depths: a view's own drag follows every level, the palette's two.
inline constexpr int kDragDepthView = 4094;
inline constexpr int kDragDepthPalette = 2;

// Drop effects answered to a drag, and the key state bits of a drag event.
inline constexpr std::uint32_t kDropEffectNone = 0;
inline constexpr std::uint32_t kDropEffectCopy = 1;
inline constexpr std::uint32_t kDropEffectMove = 2;
inline constexpr std::uint32_t kKeyLeftButton = 0x01;
inline constexpr std::uint32_t kKeyRightButton = 0x02;
inline constexpr std::uint32_t kKeyShift = 0x04;
inline constexpr std::uint32_t kKeyControl = 0x08;
inline constexpr std::uint32_t kKeyAlt = 0x20;

// The one MIME type under which records travel ("Corvadine4").
QString GetDiagramClipboardFormat();

// A random token of this process that stands for its main window in the
// records it writes: a record is ours only when it carries this token.
std::uint32_t GetMainWindowToken();
// A fresh id for a window writing records, from a random start per process,
// never 0 and never an address.
std::uint32_t AllocateTransferWindowId();

// The record as drag or clipboard data, under our MIME type only.
std::unique_ptr<QMimeData> MakeTransferMimeData(const QByteArray& record);
// The record of data offered under our MIME type; nothing for any other.
std::optional<QByteArray> TransferRecordOf(const QMimeData* data);
