// Profile values held in memory, for the text and branding tests.
#pragma once

#include <map>
#include <tuple>

#include "app/BaseRessources.h"

class FakeProfile {
public:
    // Section and key are folded to lower case here and again in the reader's lookup, so their
    // case never matters; the file name is matched exactly.
    void Set(const QString& file, const QString& section, const QString& key, const QString& value)
    {
        values[{file, section.toLower(), key.toLower()}] = value;
    }

    CBaseRessources::ProfileReader Reader()
    {
        // The lambda holds this object's address, so the profile must outlive its readers.
        return [this](const QString& file, const QString& section, const QString& key, const QString& def) {
            ++reads;
            auto found = values.find({file, section.toLower(), key.toLower()});
            return found == values.end() ? def : found->second;
        };
    }

    std::map<std::tuple<QString, QString, QString>, QString> values;
    int reads = 0;
};
