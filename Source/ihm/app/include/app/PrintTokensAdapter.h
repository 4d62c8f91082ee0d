// The session reader's print field conversion: the document layer's.
#pragma once

#include "app/SessionFiles.h"
#include "doc/PrintTemplates.h"

class CPrintTokensAdapter : public IPrintTokens {
public:
    // Any non-zero option converts the names of every language.
    QString ReplacePrintFieldNamesWithTokens(const QString& text, int option) override
    {
        QString converted = text;
        ::ReplacePrintFieldNamesWithTokens(converted, option != 0);
        return converted;
    }
};
