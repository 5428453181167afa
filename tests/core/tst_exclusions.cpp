// What is never scanned nor touched: the names and folders an exclusion list
// takes, spelt the ways users and dialogs spell them.

#include "model/Exclusions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace tarnwick;

class TestExclusions : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("excluded");
        // With no user patterns at all, names ending in a download program's partial-file suffix
        // are still excluded, and the suffix is matched regardless of case, as the upper-case row
        // shows.
        QTest::newRow("Firefox's partial file, always") << QStringList() << QByteArray("film.mkv.part") << true;
        QTest::newRow("Chromium's, any case") << QStringList() << QByteArray("setup.exe.CRDOWNLOAD") << true;
        QTest::newRow("qBittorrent's") << QStringList() << QByteArray("x.iso.!qB") << true;
        QTest::newRow("a finished download") << QStringList() << QByteArray("film.mkv") << false;
        // The suffix must end the name: a name that only starts with the same letters is kept.
        QTest::newRow("part inside the name only") << QStringList() << QByteArray("part.1.rar") << false;
        QTest::newRow("the user's pattern") << QStringList{"*.iso"} << QByteArray("debian.iso") << true;
        QTest::newRow("a question mark") << QStringList{"IMG_????.jpg"} << QByteArray("IMG_0042.jpg") << true;
        // Patterns are trimmed of surrounding spaces before matching, so a value entered with
        // padding still matches.
        QTest::newRow("padded pattern") << QStringList{"  Thumbs.db "} << QByteArray("Thumbs.db") << true;
        // Patterns are matched against a single name, so one holding a slash matches nothing.
        QTest::newRow("a pattern with a slash names no name")
            << QStringList{"*/x"} << QByteArray("a") << false;
        // Names are raw bytes; a byte that is not valid UTF-8 before the matched end does not stop
        // the match.
        QTest::newRow("bytes that are not UTF-8") << QStringList{"*.iso"} << QByteArray("caf\xe9.iso") << true;
        // An empty name is never excluded, even by a pattern of a lone star.
        QTest::newRow("empty name") << QStringList{"*"} << QByteArray() << false;
        QTest::newRow("a set at the end") << QStringList{"*.[ip]so"} << QByteArray("x.ISO") << true;
        // A backslash escapes the wildcard after it, so a\* matches only the literal two-character
        // name a*, as the next row confirms.
        QTest::newRow("an escaped star at the end") << QStringList{"a\\*"} << QByteArray("a*") << true;
        QTest::newRow("an escaped star is no wildcard") << QStringList{"a\\*"} << QByteArray("ab") << false;
        QTest::newRow("a star inside, the end in another case")
            << QStringList{"IMG*.JPG"} << QByteArray("img_1.jpg") << true;
        QTest::newRow("a name shorter than the pattern's end")
            << QStringList{"Thumbs.db"} << QByteArray("s.db") << false;
        // Only the end matters: two bytes above ASCII after .iso mean the name no longer ends the
        // way the pattern does.
        QTest::newRow("a name ending in a byte above ASCII")
            << QStringList{"*.iso"} << QByteArray("x.iso\xc3\xa9") << false;
        QTest::newRow("a question mark at the end") << QStringList{"*.tx?"} << QByteArray("a.txt") << true;
    }

    void names()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QByteArray, name);
        QFETCH(bool, excluded);
        const Exclusions exclusions({}, patterns);
        // The name is passed as a string_view with an explicit length, so bytes that are not UTF-8
        // reach the matcher unchanged and an empty QByteArray gives a zero-length view.
        QCOMPARE(exclusions.excludesName(std::string_view(name.constData(), std::size_t(name.size()))), excluded);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("excluded");
        // A folder excludes itself and everything below it, but only at component boundaries:
        // keep2 shares the prefix and is still kept.
        QTest::newRow("the folder itself") << "/d/keep" << QByteArray("/d/keep") << true;
        QTest::newRow("inside it") << "/d/keep" << QByteArray("/d/keep/a/b") << true;
        QTest::newRow("a sibling sharing its start") << "/d/keep" << QByteArray("/d/keep2/a") << false;
        QTest::newRow("its parent") << "/d/keep" << QByteArray("/d") << false;
        // Both the configured folder and the asked path are normalised, so trailing slashes,
        // doubled slashes and a . component do not change the verdict.
        QTest::newRow("folder spelt with a slash at the end") << "/d/keep/" << QByteArray("/d/keep/a") << true;
        QTest::newRow("folder spelt with doubled slashes") << "/d//./keep" << QByteArray("/d/keep") << true;
        QTest::newRow("path spelt with doubled slashes") << "/d/keep" << QByteArray("/d//keep/a/") << true;
        // A relative folder entry excludes nothing, even when its name matches a component of the
        // path.
        QTest::newRow("a relative folder is no folder") << "keep" << QByteArray("/d/keep") << false;
    }

    void paths()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, path);
        QFETCH(bool, excluded);
        const Exclusions exclusions({folder}, {});
        QCOMPARE(exclusions.excludesPath(std::string_view(path.constData(), std::size_t(path.size()))), excluded);
    }

    // A scan walks below its resolved roots: a folder excluded through a link
    // must still be known there.
    void folderReachedThroughALink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("real/keep"));
        QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("via")));
        // The exclusion is configured through the link via, while the asked path is spelt through
        // real, as a scan below resolved roots would report it.
        const Exclusions exclusions({dir.filePath("via/keep")}, {});
        // The temporary folder may itself lie below a link, so the expected path is built from the
        // canonical path to be fully resolved.
        const QByteArray real = QFile::encodeName(QDir(dir.filePath("real")).canonicalPath() + "/keep/x");
        QVERIFY(exclusions.excludesPath(std::string_view(real.constData(), std::size_t(real.size()))));
    }

    void items_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("excluded");
        // excludesItem combines both checks: name patterns apply to each component below the root,
        // so a partial-download suffix anywhere on the way counts, as the next row shows.
        QTest::newRow("a file still downloading") << QByteArray("/d") << QByteArray("/d/a/x.part") << true;
        QTest::newRow("inside a folder named like one") << QByteArray("/d") << QByteArray("/d/y.part/x") << true;
        // Components of the root itself are not tested against patterns, so a scan rooted inside a
        // folder named like a partial download still sees its contents.
        QTest::newRow("the root's own name counts not") << QByteArray("/d/y.part") << QByteArray("/d/y.part/x")
                                                         << false;
        QTest::newRow("inside an excluded folder") << QByteArray("/d") << QByteArray("/d/keep/x") << true;
        QTest::newRow("anything else") << QByteArray("/d") << QByteArray("/d/a/b.txt") << false;
    }

    void items()
    {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, path);
        QFETCH(bool, excluded);
        // One excluded folder, /d/keep, and no user patterns; the built-in partial-download
        // suffixes still apply.
        const Exclusions exclusions({QStringLiteral("/d/keep")}, {});
        QCOMPARE(exclusions.excludesItem(std::string_view(root.constData(), std::size_t(root.size())),
                                         std::string_view(path.constData(), std::size_t(path.size()))),
                 excluded);
    }
};

QTEST_GUILESS_MAIN(TestExclusions)
#include "tst_exclusions.moc"
