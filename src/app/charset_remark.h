#pragma once

#include "charset/text_file.h"

#include <QByteArray>
#include <QString>

class QFontMetrics;

// What the window says, beside the buttons, about the file last opened: the charset it was
// read in, whether bytes had to be replaced, and the charset a save writes when that is
// another. Short for the label; the tooltip says it in full.
struct CharsetRemark {
    QString fileName;
    QString charset;       // what the file was read as
    QString replacedNote;  // empty when nothing was replaced
    QString saveNote;      // empty when a save writes the charset the file was read in
    QString toolTip;
};

CharsetRemark DescribeLoadedFile(const QString& path, const QByteArray& readAs, bool replaced,
                                 const charset::SaveFormat& save);

// The label's text in `width` pixels: "name: charset（notes）", the name shortened in its
// middle first, down to its ellipsis, then the note of replaced bytes; the charset and the
// save's note stay whole while anything else can give way.
QString CharsetLabelText(const CharsetRemark& remark, const QFontMetrics& metrics, int width);
