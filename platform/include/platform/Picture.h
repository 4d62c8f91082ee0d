// A shared, opaque picture: a bitmap that several owners may hold at once.
//
// The core passes pictures around without knowing how they are stored; the
// drawing side (QtGui) makes them and reads their pixels. A default handle is
// "no picture".
#pragma once

#include <memory>

namespace k52::platform {

// What a picture implementation gives to everyone.
class IPictureData {
public:
    virtual ~IPictureData() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class PictureHandle {
public:
    PictureHandle() = default;
    explicit PictureHandle(std::shared_ptr<const IPictureData> data) : m_data(std::move(data)) {}

    bool IsNull() const { return !m_data; }
    explicit operator bool() const { return !IsNull(); }
    int Width() const { return m_data ? m_data->Width() : 0; }
    int Height() const { return m_data ? m_data->Height() : 0; }

    // How many handles share the picture: what an owner's tests check to see
    // that it let go of its pictures.
    long ShareCount() const { return m_data.use_count(); }

    // For the implementation that made the picture.
    const IPictureData* Data() const { return m_data.get(); }
    void Reset() { m_data.reset(); }

    friend bool operator==(const PictureHandle& a, const PictureHandle& b) { return a.m_data == b.m_data; }

private:
    std::shared_ptr<const IPictureData> m_data;
};

}  // namespace k52::platform
