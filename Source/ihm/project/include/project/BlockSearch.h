// The block search of the main frame: the results of the last search and
// the position of the next one to show, kept for the whole run. A new
// search starts when the text or an option changes; at the end of the
// results every further search with the same text and options answers
// "no other block" until something changes.
#pragma once

#include <functional>
#include <vector>

#include <QString>

class CBaseObjet;

class CBlockSearch {
public:
    enum class Answer { Found, NoOther, NoneFound };
    // Collects the graphics that hold the text (already upper-cased unless
    // matching case).
    using Collector = std::function<std::vector<CBaseObjet*>(const QString& text, bool matchCase, bool wholeWord)>;

    // The next result: Found with the object in `shown`; the caller then
    // shows the marker on it (or hides it for the two other answers).
    Answer FindNext(const QString& text, bool matchCase, bool wholeWord, const Collector& collect,
                    CBaseObjet*& shown);
    // The dialog closed: everything is forgotten.
    void Reset();

    bool HasResults() const { return m_hasList; }
    CBaseObjet* LastShown() const { return m_last; }

private:
    bool m_hasList = false;
    std::vector<CBaseObjet*> m_results;
    QString m_text;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    // Index of the next result to show; -1 none (before the first, or past the end).
    int m_position = -1;
    CBaseObjet* m_last = nullptr;
};
