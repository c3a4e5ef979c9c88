#include "read_word_memory.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

std::u16string U16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())); }
QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// A text area as the memory sees it: a text, its undo history, and the memory told of
// each edit as the window tells it.
class Area {
public:
    explicit Area(const QString& text) : history_{text} {}

    const QString& text() const { return history_[done_]; }

    // A new undo step (merged: the same step goes on, as typed characters do). Told as
    // the whole text's change when `wide`, as a text area tells a typed character.
    void edit(int position, int removed, const QString& added, bool merged = false, bool wide = false) {
        if (!merged) {
            memory.StepAdded();
            history_.resize(done_ + 1);
            history_.push_back(text());
            ++done_;
        }
        const int before = int(text().size());
        history_[done_].replace(position, removed, added);
        const auto stands = [this](std::u16string_view reading, int start) {
            return text().mid(start, qsizetype(reading.size())) == Q(std::u16string(reading));
        };
        if (wide)
            memory.Changed(0, before, int(text().size()), stands);
        else
            memory.Changed(position, removed, int(added.size()), stands);
    }
    // The whole text replaced by `text`, as a load or a swap does.
    void load(const QString& text) {
        edit(0, int(this->text().size()), text, false, true);
        memory.Forget();
    }
    // `from` replaced by `to` where it first stands, as choosing a reading does.
    void choose(const QString& from, const QString& to) {
        const int at = int(text().indexOf(from));
        QVERIFY2(at >= 0, qPrintable(from));
        const ReadWordMemory::Word* word = memory.At(at);
        const std::u16string original = word && word->start == at ? word->original : U16(from);
        edit(at, int(from.size()), to);
        memory.Remember({at, U16(to), original});
    }
    void undo() {
        if (done_ == 0) return;
        memory.Undone();
        --done_;
    }
    void redo() {
        if (done_ + 1 >= history_.size()) return;
        memory.Redone();
        ++done_;
    }
    // The text with each remembered word as [reading|original]; ! marks one that does not
    // stand where it is remembered.
    QString shown() const {
        QString out;
        int copied = 0;
        for (const ReadWordMemory::Word& word : memory.Within(0, int(text().size()))) {
            out += text().mid(copied, word.start - copied);
            const bool there = text().mid(word.start, qsizetype(word.reading.size())) == Q(word.reading);
            out += QStringLiteral("[%1|%2]%3").arg(Q(word.reading), Q(word.original), there ? "" : "!");
            copied = word.end();
        }
        return out + text().mid(copied);
    }

    ReadWordMemory memory;

private:
    std::vector<QString> history_;
    std::size_t done_ = 0;
};

}  // namespace

class ReadWordMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void follows_data();
    void follows();
    void at_data();
    void at();
};

void ReadWordMemoryTest::follows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    // A>B: chooses reading B for A; +N:X types X at N (+N+:X in the same undo step);
    // -N:K deletes K characters at N; ~ before an edit tells it as the whole text's; =X
    // replaces the whole text with X as a load does; undo, redo.
    QTest::newRow("a reading remembers its kanji") << "今日は晴れ" << "今日>きょう" << "[きょう|今日]は晴れ";
    QTest::newRow("words after an edit move with it")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ +0:朝 -4:1" << "朝[きょう|今日][はれ|晴れ]";
    QTest::newRow("a second choice keeps the first kanji")
        << "今日は晴れ" << "今日>きょう きょう>こんにち" << "[こんにち|今日]は晴れ";
    QTest::newRow("typing into a word ends its memory") << "今日は晴れ" << "今日>きょう +1:x" << "きxょうは晴れ";
    QTest::newRow("typing at either border does not")
        << "今日は晴れ" << "今日>きょう +3:x +0:y" << "y[きょう|今日]xは晴れ";
    QTest::newRow("deleting into a word ends it, the next one moves")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ -2:2" << "きょ[はれ|晴れ]";
    QTest::newRow("replacing the whole text ends every word")
        << "今日は晴れ" << "今日>きょう -0:6 +0:今日" << "今日";
    QTest::newRow("undo brings back the words of its text")
        << "今日は晴れ" << "今日>きょう きょう>こんにち undo" << "[きょう|今日]は晴れ";
    QTest::newRow("undoing the reading forgets it") << "今日は晴れ" << "今日>きょう undo" << "今日は晴れ";
    QTest::newRow("redo brings it back") << "今日は晴れ" << "今日>きょう きょう>こんにち undo undo redo redo"
                                          << "[こんにち|今日]は晴れ";
    QTest::newRow("typing undone brings the word back")
        << "今日は晴れ" << "今日>きょう +1:x +2+:y undo" << "[きょう|今日]は晴れ";
    QTest::newRow("and redone ends it again") << "今日は晴れ" << "今日>きょう +1:x undo redo" << "きxょうは晴れ";
    QTest::newRow("a new step drops what could be redone")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ undo +0:朝 redo" << "朝[きょう|今日]は晴れ";
    QTest::newRow("a reading equal to the word is not remembered") << "今日" << "今日>今日" << "今日";
    QTest::newRow("told wide: typing into a word ends it only")
        << "今日は晴れ、東京" << "今日>きょう 晴れ>はれ 東京>とうきょう ~+5:x"
        << "[きょう|今日]ははxれ、[とうきょう|東京]";
    QTest::newRow("told wide: typing between words moves those after")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ ~+3:x ~-0:1" << "ょうxは[はれ|晴れ]";
    QTest::newRow("a load forgets every word, even the same kana at the same place")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ =きょうははれ。" << "きょうははれ。";
    QTest::newRow("undoing the load brings them back")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ =きょうははれ。 undo" << "[きょう|今日]は[はれ|晴れ]";
    QTest::newRow("redoing it forgets them again")
        << "今日は晴れ" << "今日>きょう 晴れ>はれ =きょうははれ。 undo redo" << "きょうははれ。";
    QTest::newRow("told wide: a repeated word is kept once")
        << "今日今日" << "今日>きょう 今日>きょう ~-0:3" << "[きょう|今日]";
}

void ReadWordMemoryTest::follows() {
    QFETCH(QString, text);
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    Area area(text);
    for (QString step : steps.split(' ')) {
        if (step == "undo") {
            area.undo();
        } else if (step == "redo") {
            area.redo();
        } else if (step.startsWith('=')) {
            area.load(step.mid(1));
        } else if (step.contains('>')) {
            area.choose(step.section('>', 0, 0), step.section('>', 1));
        } else {
            const bool wide = step.startsWith('~');
            if (wide) step.remove(0, 1);
            const QString place = step.mid(1).section(':', 0, 0);
            const QString what = step.section(':', 1);
            const int position = place.chopped(place.endsWith('+') ? 1 : 0).toInt();
            if (step[0] == '+')
                area.edit(position, 0, what, place.endsWith('+'), wide);
            else
                area.edit(position, what.toInt(), QString(), false, wide);
        }
    }
    QCOMPARE(area.shown(), shown);
}

// The word a menu opened at a caret is about: '|' marks the caret, and the expected word
// is its reading, or empty for none.
void ReadWordMemoryTest::at_data() {
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("holding");  // the word that holds the character at the caret
    // The area: きょう は はれ とうきょう (the last two adjacent), then an unread に.
    QTest::newRow("before a word") << 0 << "きょう" << "きょう";
    QTest::newRow("inside") << 2 << "きょう" << "きょう";
    QTest::newRow("just after, kana follows") << 3 << "きょう" << "";
    QTest::newRow("between two adjacent words: the one after") << 6 << "とうきょう" << "とうきょう";
    QTest::newRow("a word's last character") << 5 << "はれ" << "はれ";
    QTest::newRow("after the last") << 11 << "とうきょう" << "";
    QTest::newRow("beyond it") << 12 << "" << "";
}

void ReadWordMemoryTest::at() {
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QFETCH(QString, holding);
    ReadWordMemory memory;
    memory.Remember({0, u"きょう", u"今日"});
    memory.Remember({6, u"とうきょう", u"東京"});
    memory.Remember({4, u"はれ", u"晴れ"});
    const ReadWordMemory::Word* word = memory.At(caret);
    QCOMPARE(word ? Q(word->reading) : QString(), expected);
    const ReadWordMemory::Word* held = memory.Holding(caret);
    QCOMPARE(held ? Q(held->reading) : QString(), holding);
}

QTEST_GUILESS_MAIN(ReadWordMemoryTest)
#include "test_read_word_memory.moc"
