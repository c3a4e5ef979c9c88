#pragma once

#include <QByteArray>
#include <QString>

// What the window says, beside the buttons, about the file last opened: the charset it was
// read in, whether bytes had to be replaced, and the charset a save writes when that is
// another. Short for the label; the tooltip says it in full.
struct CharsetRemark {
    QString fileName;  // the label is "fileName: reading"; a long name gives way first
    QString reading;
    QString toolTip;
};

CharsetRemark DescribeLoadedFile(const QString& path, const QByteArray& readAs, bool replaced, const QByteArray& savedAs);
