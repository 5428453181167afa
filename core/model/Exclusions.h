#pragma once

#include <QByteArray>
#include <QStringList>

#include <string_view>
#include <vector>

namespace tarnwick {

// What is never scanned and never touched: the folders the user excluded
// (each with everything inside it) and the names matching the user's glob
// patterns, plus the names of files still being downloaded, which are always
// excluded whatever the user chose. The application, tarnwick-scan and
// tarnwick-clean all take one from the settings record, so an excluded item
// is left alone by every way in. A plain value, copied into a job when it
// starts; any thread.
class Exclusions
{
public:
    // Patterns of the partial files browsers and download tools write while
    // a download runs; always excluded.
    static const QStringList &stillDownloading();

    Exclusions() = default;
    // folders: absolute paths; others are ignored. patterns: shell globs
    // matched against a name, case aside ("*.part", "Thumbs.db"); an empty
    // one, or one holding '/', is ignored (a pattern names names, never a
    // path).
    Exclusions(QStringList folders, QStringList patterns);

    // As the user gave them (what the settings keep).
    const QStringList &folders() const { return m_folders; }
    const QStringList &patterns() const { return m_patterns; }
    // Whether the user excluded anything: files still downloading are
    // excluded all the same.
    bool isEmpty() const { return m_folders.isEmpty() && m_patterns.isEmpty(); }

    // A name of one entry, raw bytes: true when it matches a pattern of the
    // user's or of a file still downloading.
    bool excludesName(std::string_view name) const;
    // An absolute path, raw bytes: true when it is an excluded folder or lies
    // inside one, however the excluded folder was spelt ("/a//b/", a link on
    // the way when the folder existed as this value was made).
    bool excludesPath(std::string_view path) const;
    // A path to clean up: excludesPath(), or a component of it below the
    // root matched by a pattern. A folder named "x.part" excludes what is in
    // it as a scan would never have listed it.
    bool excludesItem(std::string_view root, std::string_view path) const;

    // The user's folders and patterns are kept as text; the check is on
    // bytes. A pattern test in one place, for the preferences' input.
    static bool isUsablePattern(const QString &pattern);

    friend bool operator==(const Exclusions &a, const Exclusions &b)
    {
        return a.m_folders == b.m_folders && a.m_patterns == b.m_patterns;
    }

private:
    QStringList m_folders;
    QStringList m_patterns;
    // Each excluded folder normalised, and again with its links resolved.
    std::vector<QByteArray> m_folderPaths;
    // The user's usable patterns and those of files still downloading.
    std::vector<QByteArray> m_patternBytes;
    // Of each pattern, the ASCII letters and signs it ends with, in lower
    // case: a name ending otherwise cannot match, which rules out almost
    // every name of a scan without calling fnmatch. Empty when the pattern
    // ends in a wildcard, a bracket or a byte above ASCII.
    std::vector<QByteArray> m_patternTails;
};

} // namespace tarnwick
