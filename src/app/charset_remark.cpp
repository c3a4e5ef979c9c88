/*
 * Puts into words how a file was read and how it will be saved, then fits those words to a label.
 * DescribeLoadedFile builds the separate parts and the full tooltip; CharsetLabelText only
 * measures and joins the parts, so it can be called again for a new width with the same remark.
 */
#include "charset_remark.h"

#include "local_path.h"

#include "charset/locale_charset.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QStringList>

namespace {

QString ShortName(const QByteArray& charset) {
    if (charset::IsUtf8(charset)) return QStringLiteral("UTF-8");
    return QString::fromLatin1(charset);
}

QString FullName(const QByteArray& charset) {
    if (charset::SameCharset(charset, "CP932")) return QStringLiteral("Windows の Shift_JIS (CP932)");
    return ShortName(charset);
}

// The note of replaced bytes comes as an argument, not from the remark, so that the caller can try
// a shortened one or none.
QString Reading(const CharsetRemark& remark, const QString& replacedNote) {
    QStringList notes;
    if (!replacedNote.isEmpty()) notes << replacedNote;
    if (!remark.saveNote.isEmpty()) notes << remark.saveNote;
    if (notes.isEmpty()) return remark.charset;
    return remark.charset + QStringLiteral("（%1）").arg(notes.join(QStringLiteral("、")));
}

}  // namespace

CharsetRemark DescribeLoadedFile(const QString& path, const QByteArray& readAs, bool replaced,
                                 const charset::SaveFormat& save) {
    CharsetRemark remark;
    remark.fileName = ShownPath(QFileInfo(path).fileName());
    remark.charset = ShortName(readAs);
    remark.toolTip = QStringLiteral("%1 を %2 として読み込みました。").arg(ShownPath(path), FullName(readAs));
    if (replaced) {
        remark.replacedNote = QStringLiteral("読めないバイトを置換");
        remark.toolTip += QStringLiteral("\n%1 として読めないバイトは U+FFFD (\uFFFD) に置き換えました。").arg(ShortName(readAs));
    }
    // Only the charsets are compared: a save that differs merely by its UTF-8 mark adds no note.
    if (!charset::SameCharset(readAs, save.charset)) {
        remark.saveNote = QStringLiteral("保存は %1").arg(ShortName(save.charset));
        const QString saved = save.utf8Mark ? QStringLiteral("UTF-8 (BOM 付き)") : FullName(save.charset);
        remark.toolTip += QStringLiteral("\n「結果を保存」は %1 で書き込みます。").arg(saved);
    }
    return remark;
}

QString CharsetLabelText(const CharsetRemark& remark, const QFontMetrics& metrics, int width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const QString reading = Reading(remark, remark.replacedNote);
    const QString separator = QStringLiteral(": ");
    // With a width of 200 and 120 pixels for the separator and reading, the name gets 80. A
    // negative rest counts as 0 below.
    const int nameRoom = width - metrics.horizontalAdvance(separator + reading);
    const QString name = metrics.elidedText(remark.fileName, Qt::ElideMiddle, std::max(0, nameRoom));
    if (!name.isEmpty() && fits(name + separator + reading)) return name + separator + reading;
    if (fits(reading)) return reading;
    // The note of replaced bytes gives way before the charsets do.
    const QString withoutNote = Reading(remark, QString());
    if (!remark.replacedNote.isEmpty()) {
        const QString ellipsis(QChar(0x2026));
        // The width of all but the note, measured with an ellipsis in its place: 110 with the
        // ellipsis less 10 for it makes 100, so a width of 160 leaves the note 60.
        const int others = metrics.horizontalAdvance(Reading(remark, ellipsis)) - metrics.horizontalAdvance(ellipsis);
        const QString note = metrics.elidedText(remark.replacedNote, Qt::ElideRight, std::max(0, width - others));
        if (!note.isEmpty() && fits(Reading(remark, note))) return Reading(remark, note);
        if (fits(withoutNote)) return withoutNote;
    }
    return metrics.elidedText(withoutNote, Qt::ElideRight, width);
}
