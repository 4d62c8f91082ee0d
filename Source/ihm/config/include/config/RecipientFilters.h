// What the recipient dialog lets through its phone and e-mail fields: the
// characters outside the field's set are removed as they are typed, and the
// cursor stays where the user left it.
#pragma once

#include <QString>

class QLineEdit;

struct RecipientFilterResult {
    QString text;
    int cursor = 0;
    bool changed = false;
};

// Digits, and a '+' only as the first character.
RecipientFilterResult FilterPhoneText(const QString& text, int cursor);
// The characters an e-mail address may hold.
RecipientFilterResult FilterEmailText(const QString& text, int cursor);

// Filters the edit on every change; each edit has its own re-entrance guard,
// so writing the cleaned text back does not filter it a second time.
void InstallPhoneFilter(QLineEdit& edit);
void InstallEmailFilter(QLineEdit& edit);
