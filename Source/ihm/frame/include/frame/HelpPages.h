// The help of a language: a folder of our own pages with a map from context
// numbers to pages ("map.txt": one "context page" pair a line). Context 0,
// or a context without a page, opens the contents ("index.html").
#pragma once

#include <QString>

// The page to open, inside `folder`; empty when the folder has no contents.
QString HelpPageFor(const QString& folder, int context);
