// Small text helpers used all over the program: field splitting, word tests
// and the upper-casing of accented Latin-1 letters.
#pragma once

#include <QChar>
#include <QString>

// The field of rank `index` (from 0) of a text whose fields are separated by
// single occurrences of `separator`. `field` is emptied first and stays
// empty when the text has fewer separators than `index`. With `trim`,
// leading and trailing white space is removed.
void ExtractField(const QString& text, QChar separator, int index, QString& field, bool trim);

// For a ';'-separated list: cuts `name` at its first '_' (the caller's string
// changes) and, when that cut name occurs in the list, replaces the list by
// the text from the occurrence up to the next ';'. Otherwise the list stays.
void ExtractNamedPart(QString& list, QString& name);

int CountChar(const QString& text, QChar ch);

// Upper-cases the text, including the accented Latin-1 small letters
// (à becomes À). The division sign stays what it is.
void MakeUpperLatin1(QString& text);

// True when `word` occurs in `text` delimited on each side by a space, a
// comma, a tab, a newline or the start or end of the text.
bool ContainsWord(const QString& text, const QString& word);
