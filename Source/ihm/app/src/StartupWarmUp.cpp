#include "app/FontDatabaseWarmUp.h"

#include <QFontDatabase>

CFontDatabaseWarmUp::CFontDatabaseWarmUp(Work work)
{
    if (work)
        m_worker = std::thread(std::move(work));
}

CFontDatabaseWarmUp::~CFontDatabaseWarmUp()
{
    Join();
}

void CFontDatabaseWarmUp::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CFontDatabaseWarmUp::BuildFontDatabase()
{
    // The first question to the database fills it from the platform's font
    // configuration; its answer is not needed here.
    (void)QFontDatabase::families();
}
