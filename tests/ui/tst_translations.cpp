/*
 * Checks the zh_CN table against the code that looks texts up. initTestCase parses the .ts XML
 * into m_messages and loads the compiled .qm from resources, and every later slot depends on both.
 * scanner runs the regex scanner literalTexts on small snippets. tableIsSound and placeholders
 * check each parsed entry. everyCodeTextIsTranslated runs the same scanner over the source folders
 * and reports every text that has no finished translation.
 */
#include "support/Translations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tarnwick;

// Keeps the Chinese table complete: every literal text the code looks up must
// have a finished translation, and translations keep the placeholders of their
// English keys. Reads the source tree next to this file and the compiled table
// from the application's resources.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanner_data();
    void scanner();
    void tableIsSound();
    void placeholders_data();
    void placeholders();
    void everyCodeTextIsTranslated();

private:
    struct Message {
        QString context;
        QString source;
        QString translation;
        QString type;
    };
    QList<Message> m_messages;
    QString m_language;
    QTranslator m_compiled;
};

namespace {

// The repository root, two folders above this file.
QString sourceRoot()
{
    // __FILE__ is the path given to the compiler, so the tests read the tree at the place where it
    // was built.
    return QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
}

QString tablePath()
{
    return sourceRoot() + QStringLiteral("/resources/translations/tarnwick_zh_CN.ts");
}

QString unescape(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c != QLatin1Char('\\') || i + 1 == literal.size()) {
            out += c;
            continue;
        }
        const QChar next = literal.at(++i);
        switch (next.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        default: out += next; break; // \" \\ \'
        }
    }
    return out;
}

// One scanned text with the 1-based line where its match began, used in the failure list.
struct Found {
    QString text;
    int line;
};

bool inComment(const QString &code, qsizetype at)
{
    const qsizetype lineStart = code.lastIndexOf(QLatin1Char('\n'), at) + 1;
    const QString before = code.mid(lineStart, at - lineStart).trimmed();
    return before.contains(QStringLiteral("//")) || before.startsWith(QLatin1Char('*'))
        || before.startsWith(QStringLiteral("/*"));
}

// Literal texts handed to the lookup: LocalizedString("...") (also either arm
// of a choice between two literals), a local tr("...") wrapper,
// translate("Tarnwick", "...") and QT_TRANSLATE_NOOP("Tarnwick", "..."), and
// the English texts given to the self-translating controls. Adjacent literals
// join as the compiler joins them. Commented-out calls and computed arguments
// are not texts of the table.
QList<Found> literalTexts(const QString &code)
{
    // Captures a run of one or more adjacent literals, each optionally prefixed u8 and separated
    // by any whitespace including newlines, as one group; a single literal cannot contain a raw
    // newline.
    static const QString literals = QString::fromLatin1(R"re(((?:(?:u8)?"(?:[^"\\\n]|\\.)*"\s*)+))re");
    // A control class name, then an optional > (as in make_unique<TranslatedCheckBox>) and an
    // optional variable name, then ( or {; this matches both new TranslatedButton( and
    // TranslatedLabel note(.
    static const QString control = QStringLiteral(
        R"re(\b(?:TranslatedButton|TranslatedLabel|TranslatedCheckBox|TranslatedLinkButton|TranslatedComboBox)\b\s*(?:>\s*)?(?:\w+\s*)?[({])re");
    // The first pattern requires ) or , right after the literal run, which is what rejects
    // localized("a" + b). The second captures both arms of a ?: choice as two groups. The third
    // captures the inside of a braced list without nested braces as one group.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(
            QString::fromLatin1(R"re((?:\b(?:localized|tr)\s*\(|\b(?:translate|QT_TRANSLATE_NOOP)\s*\(\s*(?:"Tarnwick"|(?:Translations::)?kContext)\s*,|%1)\s*(?:QStringLiteral\s*\(\s*)?%2[),])re")
                .arg(control, literals)),
        QRegularExpression(QString::fromLatin1(R"re(\blocalized\s*\(\s*[^;"()]*\?\s*%1:\s*%1\))re")
                               .arg(literals)),
        QRegularExpression(QString::fromLatin1(R"re(%1\s*(?:QStringList\s*)?\{([^{}]*)\})re").arg(control)),
    };
    // Pulls out the body of each literal inside a captured run, without its quotes.
    static const QRegularExpression piece(QString::fromLatin1(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // Each text is paired with its capture offset so the results of the three patterns can be put
    // back into source order.
    QList<std::pair<qsizetype, Found>> found;
    for (const QRegularExpression &pattern : patterns) {
        auto it = pattern.globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (inComment(code, m.capturedStart()))
                continue;
            // Counts the newlines before the match; a match on the first line gives 0 + 1 = 1.
            const int line = int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            // A list gives one text per literal; otherwise adjacent literals join.
            const bool list = &pattern == &patterns.last();
            // Walks every capturing group, so the choice pattern yields two texts, for example
            // "items" and then "item".
            for (int group = 1; group <= m.lastCapturedIndex(); ++group) {
                QString text;
                auto pieces = piece.globalMatch(m.captured(group));
                while (pieces.hasNext()) {
                    text += unescape(pieces.next().captured(1));
                    if (list) {
                        found.append({m.capturedStart(group), {text, line}});
                        text.clear();
                    }
                }
                if (!list)
                    found.append({m.capturedStart(group), {text, line}});
            }
        }
    }
    // All items of one list share the offset of their group, so the sort must be stable to keep
    // them in their written order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Found> texts;
    for (const auto &f : found)
        texts.append(f.second);
    return texts;
}

// Collects %1 to %99 markers, with an optional L, and sorts them, so order may differ but counts
// must match: "%2 of %1" and "%1 的 %2" both give [%1, %2].
QStringList placeholdersOf(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%L?[1-9][0-9]?"));
    QStringList all;
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        all << it.next().captured();
    all.sort();
    return all;
}

} // namespace

// The context comes from the last <name> seen and applies to the messages after it. A message is
// recorded only when its <translation> element is read, so an entry without one is not kept.
void TestTranslations::initTestCase()
{
    QFile file(tablePath());
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(tablePath()));
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            m_language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Clears the source, translation and type left over from the previous message.
            message = {context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // An empty type attribute marks a finished entry; "unfinished" and similar values mark
            // one that is not.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            m_messages.append(message);
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Guards against a table that parses but is nearly empty.
    QVERIFY(m_messages.size() > 10);
    QVERIFY(m_compiled.load(QStringLiteral(":/i18n/tarnwick_zh_CN.qm")));
}

void TestTranslations::scanner_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("plain call") << R"(x = Translations::localized("Scan");)" << QStringList{"Scan"};
    QTest::newRow("with arg") << R"(localized("Moved: %1").arg(x))" << QStringList{"Moved: %1"};
    QTest::newRow("joined literals over lines")
        << "localized(\"For you, \"\n        \"and me.\")" << QStringList{"For you, and me."};
    QTest::newRow("escapes") << R"(localized("Say \"hi\"\n"))" << QStringList{"Say \"hi\"\n"};
    QTest::newRow("QStringLiteral inside") << R"(localized(QStringLiteral("Back")))" << QStringList{"Back"};
    QTest::newRow("tr wrapper") << R"(failure(e, tr("Could not move")))" << QStringList{"Could not move"};
    QTest::newRow("translate in context")
        << R"(QCoreApplication::translate("Tarnwick", "Stop"))" << QStringList{"Stop"};
    QTest::newRow("translate in kContext")
        << R"(translate(Translations::kContext, "Stop"))" << QStringList{"Stop"};
    QTest::newRow("noop table") << R"({QT_TRANSLATE_NOOP("Tarnwick", "Images"), "pictures"})"
                                << QStringList{"Images"};
    QTest::newRow("two calls") << R"(a(localized("A"), localized("B")))" << QStringList{"A", "B"};
    // Neither form names a literal: title is a variable, and "a" is followed by + rather than ) or
    // ,.
    QTest::newRow("computed argument") << R"(localized(title); localized("a" + b))" << QStringList{};
    // Rejected because the first argument is neither "Tarnwick" nor kContext.
    QTest::newRow("other context") << R"(translate("QDialog", "Stop"))" << QStringList{};
    QTest::newRow("line comment") << R"(// goes through localized("English text"))" << QStringList{};
    QTest::newRow("non-ascii") << R"(localized("You can’t undo this action."))"
                               << QStringList{"You can’t undo this action."};
    QTest::newRow("choice of two literals") << R"(localized(count >= 2 ? "items" : "item"))"
                                            << QStringList{"items", "item"};
    QTest::newRow("control built with text")
        << R"(new TranslatedButton(QStringLiteral("Back"), this); TranslatedLabel note("Hello", this);)"
        << QStringList{"Back", "Hello"};
    QTest::newRow("control made unique") << R"(std::make_unique<TranslatedCheckBox>("Ask first"))"
                                         << QStringList{"Ask first"};
    QTest::newRow("pop-up items")
        << R"(new TranslatedComboBox(QStringList{"Name", QStringLiteral("Size")}, this))"
        << QStringList{"Name", "Size"};
    QTest::newRow("control without text") << R"(new TranslatedButton(this))" << QStringList{};
}

void TestTranslations::scanner()
{
    QFETCH(QString, code);
    QFETCH(QStringList, texts);
    QStringList got;
    for (const Found &f : literalTexts(code))
        got << f.text;
    QCOMPARE(got, texts);
}

// Gathers every problem before failing, so a single run lists all bad entries.
void TestTranslations::tableIsSound()
{
    QCOMPARE(m_language, QStringLiteral("zh_CN"));
    QSet<QString> seen;
    QStringList problems;
    for (const Message &m : std::as_const(m_messages)) {
        if (m.context != QLatin1String(Translations::kContext))
            problems << QStringLiteral("context %1: %2").arg(m.context, m.source);
        if (seen.contains(m.source))
            problems << QStringLiteral("twice: %1").arg(m.source);
        seen.insert(m.source);
        if (!m.type.isEmpty() || m.translation.isEmpty())
            problems << QStringLiteral("not finished: %1").arg(m.source);
        // The resources must be built from this very file.
        if (m_compiled.translate(Translations::kContext, m.source.toUtf8().constData()) != m.translation)
            problems << QStringLiteral("compiled table differs: %1").arg(m.source);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The compiled table must map the language flag key to "zh".
    QCOMPARE(m_compiled.translate(Translations::kContext, Translations::kLanguageFlagKey),
             QStringLiteral("zh"));
}

// Qt runs initTestCase before any _data function, so m_messages is already filled; each row is
// named after the first 60 characters of its source.
void TestTranslations::placeholders_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    for (const Message &m : std::as_const(m_messages))
        QTest::newRow(qPrintable(m.source.left(60))) << m.source << m.translation;
}

void TestTranslations::placeholders()
{
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QCOMPARE(placeholdersOf(translation), placeholdersOf(source));
    // Keys use QString::arg markers; printf-style ones would reach the screen.
    static const QRegularExpression printfStyle(QStringLiteral("%(?:@|l{0,2}d|s|[0-9]*\\.[0-9]+f)"));
    QVERIFY2(!printfStyle.match(source).hasMatch(), qPrintable(source));
}

void TestTranslations::everyCodeTextIsTranslated()
{
    // Only entries with no type and a non-empty translation count as finished.
    QHash<QString, QString> finished;
    for (const Message &m : std::as_const(m_messages))
        if (m.type.isEmpty() && !m.translation.isEmpty())
            finished.insert(m.source, m.translation);

    const QDir root(sourceRoot());
    QStringList missing;
    QSet<QString> texts;
    // Only these four folders under the root are scanned.
    for (const char *folder : {"core", "app", "ui", "tools"}) {
        QDirIterator it(root.absoluteFilePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const Found &f : literalTexts(code)) {
                texts.insert(f.text);
                // Empty texts, such as localized(""), need no entry.
                if (f.text.isEmpty() || finished.contains(f.text))
                    continue;
                missing << QStringLiteral("%1:%2: \"%3\"").arg(root.relativeFilePath(file.fileName())).arg(f.line).arg(f.text);
            }
        }
    }
    // A scanner that finds nothing would pass vacuously.
    QVERIFY(texts.contains(QStringLiteral("Scan")));
    // Sorting keeps the failure output the same from run to run.
    missing.sort();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("texts without a finished Chinese translation in %1:\n%2")
                            .arg(root.relativeFilePath(tablePath()), missing.join(QLatin1Char('\n')))));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
