// A drawing surface with fixed metrics that records what is drawn, pictures of
// a given size, and resources served from a table of file names.
#pragma once

#include "fct/FctPictures.h"
#include "platform/DrawSurface.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Every character is 6 x 10.
class RecordingSurface : public k52::platform::IDrawSurface {
public:
    // With fixed metrics an expected layout can be worked out by hand: a four-character text is 24
    // wide and 10 high.
    static constexpr int kCharWidth = 6;
    static constexpr int kCharHeight = 10;

    struct Text {
        int x, y;
        QString text;
    };
    struct Line {
        int x1, y1, x2, y2;
    };
    struct Picture {
        int x, y, width, height;
    };

    // Font and colour are dropped, so the measured size never depends on the font set before, and
    // neither appears in the record.
    void SetFont(std::u16string_view, int, int) override {}
    void SetColour(k52::platform::SurfaceColour) override {}
    // The width counts UTF-16 units, so a surrogate pair is 12 wide; an empty text is 0 wide but
    // still 10 high.
    k52::platform::SurfaceSize MeasureText(std::u16string_view text) override
    {
        return {static_cast<int>(text.size()) * kCharWidth, kCharHeight};
    }
    void DrawText(int x, int y, std::u16string_view text) override
    {
        texts.push_back({x, y, QString::fromStdU16String(std::u16string(text))});
    }
    void DrawLine(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2}); }
    // Keeps the size, not the handle, so recording does not prolong the picture's life.
    void DrawPicture(int x, int y, const k52::platform::PictureHandle& picture) override
    {
        pictures.push_back({x, y, picture.Width(), picture.Height()});
    }

    // Each vector keeps its own call order; the order between a text and a line is not recorded.
    std::vector<Text> texts;
    std::vector<Line> lines;
    std::vector<Picture> pictures;
};

class SizedPicture : public k52::platform::IPictureData {
public:
    SizedPicture(int width, int height) : m_width(width), m_height(height) {}
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

private:
    int m_width;
    int m_height;
};

inline k52::platform::PictureHandle MakePicture(int width, int height)
{
    return k52::platform::PictureHandle(std::make_shared<SizedPicture>(width, height));
}

// Picture files by name (present or not) and bitmap resources by number;
// counts every file and resource asked for.
class TableResources : public IFctResources {
public:
    // Counts before looking up, so a request for an absent name is counted too and then gives an
    // empty handle.
    k52::platform::PictureHandle LoadPictureFile(const QString& fileName) override
    {
        ++fileReads[fileName];
        const auto found = files.find(fileName);
        return found == files.end() ? k52::platform::PictureHandle{} : found->second;
    }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
    {
        ++resourceReads[number];
        const auto found = resources.find(number);
        return found == resources.end() ? k52::platform::PictureHandle{} : found->second;
    }

    std::map<QString, k52::platform::PictureHandle> files;
    std::map<std::uint32_t, k52::platform::PictureHandle> resources;
    // A name or number never asked for has no entry here; the first request creates it at 0 and
    // raises it to 1.
    std::map<QString, int> fileReads;
    std::map<std::uint32_t, int> resourceReads;
};
