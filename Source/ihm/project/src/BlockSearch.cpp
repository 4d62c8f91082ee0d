/*
 * Steps through the blocks matching a text, one per call. FindNext collects the whole list when
 * the text or an option changes, then hands out its entries in order. After the last one it
 * answers NoOther until the search changes or Reset is called.
 */
#include "project/BlockSearch.h"

CBlockSearch::Answer CBlockSearch::FindNext(const QString& text, bool matchCase, bool wholeWord,
                                            const Collector& collect, CBaseObjet*& shown)
{
    shown = nullptr;
    if (!m_hasList || text != m_text || matchCase != m_matchCase || wholeWord != m_wholeWord) {
        m_hasList = true;
        m_text = text;
        m_matchCase = matchCase;
        m_wholeWord = wholeWord;
        // Without case matching the collector receives the text in upper case and must compare
        // accordingly.
        m_results = collect ? collect(matchCase ? text : text.toUpper(), matchCase, wholeWord)
                            : std::vector<CBaseObjet*>{};
        m_position = -1;
        m_last = nullptr;
    }
    if (m_results.empty())
        return Answer::NoneFound;
    // Position -1 means both not started and finished; m_last tells them apart. Two results give
    // Found, Found, then NoOther.
    if (m_position < 0 && !m_last)
        m_position = 0;
    if (m_position < 0)
        return Answer::NoOther;
    m_last = m_results[static_cast<std::size_t>(m_position)];
    shown = m_last;
    ++m_position;
    if (m_position >= static_cast<int>(m_results.size()))
        m_position = -1;
    return Answer::Found;
}

void CBlockSearch::Reset()
{
    m_hasList = false;
    m_results.clear();
    m_text.clear();
    m_position = -1;
    m_last = nullptr;
}
