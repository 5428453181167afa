/*
 * Tests text localization: Translations lookups and language flags, installTranslators choosing a
 * table from an ordered list of UI languages or from the environment, and the Translated controls
 * that show their English text translated. useChinese switches between the Chinese table and none.
 * cleanup switches back to none after every test, so each test starts in English.
 * followsEnvironment reruns this test binary as a child process limited to
 * installsForSystemLanguages, passing the expected result in an environment variable.
 */
#include "controls/TranslatedButton.h"
#include "controls/TranslatedCheckBox.h"
#include "controls/TranslatedComboBox.h"
#include "controls/TranslatedLabel.h"
#include "controls/TranslatedLinkButton.h"
#include "support/TextFormat.h"
#include "support/Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tarnwick;

// Lookups, the translator installer and the self-translating controls, with
// and without the Chinese table.
class TestLocalization : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void lookup_data();
    void lookup();
    void languageFlag_data();
    void languageFlag();
    void installTranslators_data();
    void installTranslators();
    void qtOwnTextsFollow();
    void followsEnvironment_data();
    void followsEnvironment();
    void installsForSystemLanguages();

    void singleTextControls_data();
    void singleTextControls();
    void localizeLater_data();
    void localizeLater();
    void pop_data();
    void pop();
    void linkButton();

private:
    static void useChinese(bool chinese);
};

namespace {

// The name installTranslators returns when it installs the Chinese table.
const char *const kChinese = "zh_CN";

// Builds the button-like control for a kind column: "button" and "box" are matched, and any other
// kind gives a link button; callers handle "text", a label, themselves.
std::unique_ptr<QAbstractButton> makeTitled(const QString &kind, const QString &english)
{
    if (kind == QLatin1String("button"))
        return std::make_unique<TranslatedButton>(english);
    if (kind == QLatin1String("box"))
        return std::make_unique<TranslatedCheckBox>(english);
    return std::make_unique<TranslatedLinkButton>(english);
}

// Whether some pixel is close to c: the strokes of glyphs drawn in c.
bool hasColour(const QImage &image, const QColor &c)
{
    // Each channel may differ by less than 40, so antialiased edges still count; the scan returns
    // at the first match.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) < 40 && qAbs(p.green() - c.green()) < 40 && qAbs(p.blue() - c.blue()) < 40)
                return true;
        }
    }
    return false;
}

} // namespace

// An English list installs nothing, so the returned name must be empty; the Chinese list must
// return "zh_CN".
void TestLocalization::useChinese(bool chinese)
{
    const QString installed = Translations::installTranslators(
        *qApp, chinese ? QStringList{QString::fromLatin1(kChinese)} : QStringList{QStringLiteral("en")});
    QCOMPARE(installed, chinese ? QString::fromLatin1(kChinese) : QString());
}

void TestLocalization::cleanup()
{
    useChinese(false);
}

void TestLocalization::lookup_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("english: key itself") << false << "Scan" << "Scan";
    QTest::newRow("chinese: translated") << true << "Scan" << "扫描";
    QTest::newRow("chinese: category title") << true << "Empty Folders" << "空文件夹";
    // A key with no entry comes back unchanged, as does an empty key.
    QTest::newRow("chinese: no entry gives the key") << true << "A text nobody translated" << "A text nobody translated";
    QTest::newRow("chinese: empty stays empty") << true << "" << "";
    QTest::newRow("english: Lflag is its own key") << false << "Lflag" << "Lflag";
    // "Lflag" is a key whose Chinese entry is the language code.
    QTest::newRow("chinese: Lflag") << true << "Lflag" << "zh";
    // The key's curly apostrophe must be matched as written, not replaced by a straight one.
    QTest::newRow("chinese: typographic apostrophe")
        << true << "The files will be deleted immediately, freeing %1 of storage. You can’t undo this action."
        << "这些文件将被立即删除，释放 %1 的存储空间。此操作无法撤销。";
}

void TestLocalization::lookup()
{
    QFETCH(bool, chinese);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    useChinese(chinese);
    // The QString form and the UTF-8 const char * form of the same key must give the same text.
    QCOMPARE(Translations::localized(key), expected);
    QCOMPARE(Translations::localized(key.toUtf8().constData()), expected);
}

void TestLocalization::languageFlag_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("flag");
    QTest::newRow("no table") << false << "en";
    QTest::newRow("chinese table") << true << "zh";
}

void TestLocalization::languageFlag()
{
    QFETCH(bool, chinese);
    QFETCH(QString, flag);
    useChinese(chinese);
    // Each flag comes with the matching isChinese answer.
    QCOMPARE(Translations::languageFlag(), flag);
    QCOMPARE(Translations::isChinese(), chinese);
    // The date texts read the same flag.
    QCOMPARE(TextFormat::languageFlag(), flag);
}

void TestLocalization::installTranslators_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("scan");

    QTest::newRow("zh_CN") << QStringList{"zh_CN"} << "zh_CN" << "扫描";
    // The list is read in order; BCP 47 names with a script, dashed names and a bare "zh" all
    // select zh_CN.
    QTest::newRow("bcp47 with script") << QStringList{"zh-Hans-CN", "zh-CN", "zh"} << "zh_CN" << "扫描";
    QTest::newRow("bare zh") << QStringList{"zh"} << "zh_CN" << "扫描";
    QTest::newRow("english") << QStringList{"en-US"} << "" << "Scan";
    // An English entry ends the search, so a later Chinese entry is ignored.
    QTest::newRow("english preferred over chinese") << QStringList{"en-GB", "zh-CN"} << "" << "Scan";
    // German has no table and unknown names are passed over, so the search goes on to zh-CN.
    QTest::newRow("untranslated language falls through") << QStringList{"de-DE", "zh-CN"} << "zh_CN" << "扫描";
    QTest::newRow("unknown name skipped") << QStringList{"xx-nonsense", "zh-CN"} << "zh_CN" << "扫描";
    QTest::newRow("only untranslated") << QStringList{"de-DE", "fr"} << "" << "Scan";
    // "C" ends the search the same way English does.
    QTest::newRow("C locale") << QStringList{"C", "zh-CN"} << "" << "Scan";
    QTest::newRow("nothing") << QStringList{} << "" << "Scan";
}

void TestLocalization::installTranslators()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, installed);
    QFETCH(QString, scan);
    // A Chinese table from before must not survive a call that ends in English.
    useChinese(true);
    QCOMPARE(Translations::installTranslators(*qApp, uiLanguages), installed);
    // The lookup afterwards shows which table is really active, not only what the call returned.
    QCOMPARE(Translations::localized("Scan"), scan);
}

void TestLocalization::qtOwnTextsFollow()
{
    // Made before installing, so this holds Qt's built-in English text for comparison.
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    const QString englishCancel = english.button(QDialogButtonBox::Cancel)->text();
    useChinese(true);
    // Made after installing Chinese, so its button text must come from Qt's own Chinese
    // translation.
    QDialogButtonBox chinese(QDialogButtonBox::Cancel);
    const QString chineseCancel = chinese.button(QDialogButtonBox::Cancel)->text();
    QVERIFY2(chineseCancel != englishCancel && chineseCancel.contains(QStringLiteral("取消")),
             qPrintable(chineseCancel));
}

void TestLocalization::followsEnvironment_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("installed");

    QTest::newRow("LANGUAGE") << "LANGUAGE" << "zh_CN" << "zh_CN";
    QTest::newRow("LANG") << "LANG" << "zh_CN.UTF-8" << "zh_CN";
    QTest::newRow("LC_ALL") << "LC_ALL" << "zh_CN.UTF-8" << "zh_CN";
    QTest::newRow("english LANG") << "LANG" << "en_US.UTF-8" << "";
    QTest::newRow("C.UTF-8") << "LANG" << "C.UTF-8" << "";
}

// The system's language list is read once per process, so each case runs the
// installer in a child process of this test with the variable set.
void TestLocalization::followsEnvironment()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, installed);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every locale variable is removed first, so only the case's variable decides the language.
    for (const char *name : {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(variable, value);
    // "-" stands for expecting no table, because an empty variable means the test function is
    // being run directly.
    env.insert(QStringLiteral("TW_EXPECT_LANGUAGE"), installed.isEmpty() ? QStringLiteral("-") : installed);
    QProcess child;
    child.setProcessEnvironment(env);
    // Passing the function name runs only installsForSystemLanguages in the child, which exits
    // with 0 when that function passes.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("installsForSystemLanguages")});
    QVERIFY(child.waitForFinished(60000));
    // The child's standard output is printed if it fails.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardOutput().constData());
}

void TestLocalization::installsForSystemLanguages()
{
    const QByteArray expected = qgetenv("TW_EXPECT_LANGUAGE");
    // The overload without a list reads the system's languages.
    const QString installed = Translations::installTranslators(*qApp);
    if (expected.isEmpty()) // run directly: agree with the explicit list form
        QCOMPARE(installed, Translations::installTranslators(*qApp, QLocale().uiLanguages()));
    else
        QCOMPARE(installed, expected == "-" ? QString() : QString::fromLatin1(expected));
}

void TestLocalization::singleTextControls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("shown");

    // Three rows per kind: a translated key, one no table has, and an empty text.
    for (const char *kind : {"button", "text", "box", "link"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s translated", kind) << k << "Delete" << "删除";
        QTest::addRow("%s untranslated", kind) << k << "Not in any table" << "Not in any table";
        QTest::addRow("%s empty", kind) << k << "" << "";
    }
}

void TestLocalization::singleTextControls()
{
    QFETCH(QString, kind);
    QFETCH(QString, english);
    QFETCH(QString, shown);
    useChinese(true);
    // A label is not a QAbstractButton, so makeTitled cannot build it.
    if (kind == QLatin1String("text")) {
        TranslatedLabel text(english);
        QCOMPARE(text.text(), shown);
        return;
    }
    QCOMPARE(makeTitled(kind, english)->text(), shown);
}

void TestLocalization::localizeLater_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"button", "text", "box", "link"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A text given after construction is translated by localize(), exactly once.
void TestLocalization::localizeLater()
{
    QFETCH(QString, kind);
    useChinese(true);
    if (kind == QLatin1String("text")) {
        TranslatedLabel text;
        text.setText(QStringLiteral("Choose"));
        text.localize();
        QCOMPARE(text.text(), QStringLiteral("选择"));
        return;
    }
    // Built with an empty text and then given its text, which must stay English until localize is
    // called.
    auto button = makeTitled(kind, QString());
    button->setText(QStringLiteral("Choose"));
    QCOMPARE(button->text(), QStringLiteral("Choose"));
    if (auto *b = qobject_cast<TranslatedButton *>(button.get()))
        b->localize();
    else
        static_cast<TranslatedCheckBox *>(button.get())->localize();
    QCOMPARE(button->text(), QStringLiteral("选择"));
}

void TestLocalization::pop_data()
{
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("three translated, in order")
        << QStringList{"Images", "Movies", "Music"} << QStringList{"图片", "视频", "音乐"};
    QTest::newRow("untranslated item keeps its title")
        << QStringList{"Recent", "Not in any table", "Old Files"}
        << QStringList{"最近使用", "Not in any table", "旧文件"};
    QTest::newRow("empty pop-up") << QStringList{} << QStringList{};
}

void TestLocalization::pop()
{
    QFETCH(QStringList, english);
    QFETCH(QStringList, shown);
    useChinese(true);
    // One pop-up is built from the list; the other is filled item by item, with the index as item
    // data, and localized afterwards. Both must show the same translated titles.
    TranslatedComboBox built(english);
    TranslatedComboBox later;
    for (int i = 0; i < english.size(); ++i)
        later.addItem(english.at(i), i);
    // Selects the last item; for the empty row this is -1, no selection.
    later.setCurrentIndex(english.size() - 1);
    later.localize();
    for (const TranslatedComboBox *pop : {&built, &later}) {
        QStringList texts;
        for (int i = 0; i < pop->count(); ++i)
            texts << pop->itemText(i);
        QCOMPARE(texts, shown);
    }
    // Bindings go by index and item data; localizing must keep both.
    QCOMPARE(later.currentIndex(), english.size() - 1);
    for (int i = 0; i < later.count(); ++i)
        QCOMPARE(later.itemData(i).toInt(), i);
}

void TestLocalization::linkButton()
{
    useChinese(true);
    TranslatedLinkButton link(QStringLiteral("Choose Downloads Folder"));
    QCOMPARE(link.text(), QStringLiteral("选择“下载”文件夹"));
    QVERIFY(link.isFlat());
    QVERIFY(link.font().underline());

    QPalette palette = link.palette();
    // Distinct colours for link and label text on white, so the grabbed pixels show which palette
    // role was used to draw.
    const QColor linkColour(255, 0, 0);
    const QColor labelColour(0, 160, 0);
    palette.setColor(QPalette::Link, linkColour);
    palette.setColor(QPalette::WindowText, labelColour);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    link.setPalette(palette);
    link.resize(link.sizeHint());
    // The size hint leaves room beyond the text's own advance.
    QVERIFY(link.width() > link.fontMetrics().horizontalAdvance(link.text()));

    // Unpressed, the text must be drawn in the Link colour only.
    const QImage normal = link.grab().toImage();
    QVERIFY(hasColour(normal, linkColour));
    QVERIFY(!hasColour(normal, labelColour));

    // Pressed, it must switch to the WindowText colour.
    link.setDown(true);
    const QImage pressed = link.grab().toImage();
    QVERIFY(hasColour(pressed, labelColour));
    QVERIFY(!hasColour(pressed, linkColour));
}

QTEST_MAIN(TestLocalization)
#include "tst_localization.moc"
