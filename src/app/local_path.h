#pragma once

#include <QString>

#include <optional>

class QUrl;

// The local file a URL names (a drop's, a desktop file dialog's), with the bytes of its
// name as they are: QUrl::toLocalFile would decode a name that is not UTF-8 into one that
// finds no file. Nothing for a URL that is no local file.
std::optional<QString> LocalPathOf(const QUrl& url);

// A path for a message or the label: each byte of a name that is not UTF-8 shown as \xE9.
QString ShownPath(const QString& path);
