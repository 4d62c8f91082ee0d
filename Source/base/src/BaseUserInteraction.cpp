#include "base/BaseUserInteraction.h"

namespace {
IBaseUserInteraction* g_host = nullptr;
}

void SetBaseUserInteraction(IBaseUserInteraction* host)
{
    g_host = host;
}

IBaseUserInteraction* GetBaseUserInteraction()
{
    return g_host;
}

QString LoadResString(uint32_t number)
{
    return g_host ? g_host->LoadResString(number) : QString();
}

int MessageBoxText(const QString& text, uint32_t boxType)
{
    return g_host ? g_host->MessageBoxText(text, boxType) : 0;
}

QString FormatText(const QString& format, std::initializer_list<QString> args)
{
    QString result;
    result.reserve(format.size());
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar field = format[i + 1];
        if (field == u'%') {
            result += u'%';
            ++i;
        } else if ((field == u's' || field == u'd') && next != args.end()) {
            result += *next++;
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}
