/*
 * Strips the characters a phone or e-mail field does not accept and keeps the cursor beside the
 * same text. The filter functions only compute a new text, cursor and changed flag; the install
 * functions run them whenever a line edit's text changes, so pasted text is filtered like typed
 * keys.
 */
#include "config/RecipientFilters.h"

#include <memory>

#include <QLineEdit>

#include "base/BaseDestinataire.h"

namespace {

template <typename Keep>
RecipientFilterResult Filter(const QString& text, int cursor, Keep keep)
{
    RecipientFilterResult result;
    result.cursor = cursor;
    for (int i = 0; i < text.size(); ++i) {
        // The predicate gets the count of characters kept so far, not i: in "a+3" the plus has i =
        // 1 but a count of 0, so it stays.
        if (keep(text[i], static_cast<int>(result.text.size())))
            result.text += text[i];
        else if (i < cursor)
            --result.cursor;  // a removed character before the cursor moves it back
    }
    result.cursor = std::clamp(result.cursor, 0, static_cast<int>(result.text.size()));
    result.changed = result.text != text;
    return result;
}

void Install(QLineEdit& edit, RecipientFilterResult (*filter)(const QString&, int))
{
    auto guard = std::make_shared<bool>(false);
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit, guard, filter](const QString& text) {
        if (*guard)
            return;
        const RecipientFilterResult result = filter(text, edit.cursorPosition());
        if (!result.changed)
            return;
        *guard = true;
        // Setting the text emits textChanged again and sends the cursor to the end, hence the
        // guard and the cursor put back afterwards.
        edit.setText(result.text);
        edit.setCursorPosition(result.cursor);
        *guard = false;
    });
}

}  // namespace

RecipientFilterResult FilterPhoneText(const QString& text, int cursor)
{
    return Filter(text, cursor, [](QChar c, int keptBefore) {
        return (c >= u'0' && c <= u'9') || (c == u'+' && keptBefore == 0);
    });
}

RecipientFilterResult FilterEmailText(const QString& text, int cursor)
{
    const QString& allowed = CBaseDestinataire::EmailCharacters();
    return Filter(text, cursor, [&allowed](QChar c, int) { return allowed.contains(c); });
}

void InstallPhoneFilter(QLineEdit& edit)
{
    Install(edit, &FilterPhoneText);
}

void InstallEmailFilter(QLineEdit& edit)
{
    Install(edit, &FilterEmailText);
}
