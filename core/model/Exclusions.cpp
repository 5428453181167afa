#include "model/Exclusions.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fnmatch.h>
#include <string>

namespace tarnwick {

namespace {

// "/a//b/./c/" as "/a/b/c": the comparison below is by components, and the
// settings may hold a folder spelt any way a user or a dialog wrote it. ".."
// is kept: resolving it without the file system could name another folder.
QByteArray normalised(const QByteArray &path)
{
    QByteArray out;
    out.reserve(path.size());
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        out += '/';
        out += part;
    }
    return out.isEmpty() ? QByteArrayLiteral("/") : out;
}

bool isInside(std::string_view path, const QByteArray &folder)
{
    if (folder == "/")
        return true;
    const std::string_view f(folder.constData(), std::size_t(folder.size()));
    return path.size() >= f.size() && path.compare(0, f.size(), f) == 0
        && (path.size() == f.size() || path[f.size()] == '/');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The literal ASCII characters a glob ends with. A pattern holding a bracket
// has none: where its set ends is not known without parsing it as fnmatch
// does, and a shorter check is no wrong one.
QByteArray literalTail(const QByteArray &pattern)
{
    QByteArray tail;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        char c = pattern.at(i);
        if (c == '[')
            return {};
        if (c == '*' || c == '?') {
            tail.clear();
            continue;
        }
        if (c == '\\') {
            if (++i == pattern.size())
                return {};
            c = pattern.at(i);
        }
        if (static_cast<unsigned char>(c) >= 0x80)
            tail.clear();
        else
            tail += asciiLower(c);
    }
    return tail;
}

// False only when name cannot match a pattern ending in tail. Every byte
// compared is ASCII, so it is a whole character of the name whatever its
// encoding, and the case folding of ASCII letters is the same in every
// locale fnmatch may fold in; at a byte above ASCII it cannot tell.
bool mayEndWith(std::string_view name, const QByteArray &tail)
{
    const std::size_t length = std::size_t(tail.size());
    for (std::size_t i = 0; i < length; ++i) {
        if (i == name.size())
            return false;
        const char c = name[name.size() - 1 - i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
        if (asciiLower(c) != tail.at(qsizetype(length - 1 - i)))
            return false;
    }
    return true;
}

} // namespace

const QStringList &Exclusions::stillDownloading()
{
    // Firefox and KDE write .part, Chromium .crdownload, Safari's folders end
    // in .download, Opera's files in .opdownload, qBittorrent's in .!qB and
    // several tools' in .partial.
    static const QStringList patterns{QStringLiteral("*.part"),      QStringLiteral("*.crdownload"),
                                      QStringLiteral("*.download"),  QStringLiteral("*.opdownload"),
                                      QStringLiteral("*.partial"),   QStringLiteral("*.!qB")};
    return patterns;
}

bool Exclusions::isUsablePattern(const QString &pattern)
{
    return !pattern.trimmed().isEmpty() && !pattern.contains(QLatin1Char('/'));
}

Exclusions::Exclusions(QStringList folders, QStringList patterns)
    : m_folders(std::move(folders))
    , m_patterns(std::move(patterns))
{
    for (const QString &folder : std::as_const(m_folders)) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QByteArray path = normalised(QFile::encodeName(folder));
        m_folderPaths.push_back(path);
        // A scan reports paths below its resolved roots, so an excluded
        // folder reached through a link must be known by its real path too.
        char resolved[PATH_MAX];
        if (::realpath(path.constData(), resolved)) {
            const QByteArray real(resolved);
            if (real != path)
                m_folderPaths.push_back(real);
        }
    }
    for (const QString &pattern : stillDownloading())
        m_patternBytes.push_back(QFile::encodeName(pattern));
    for (const QString &pattern : std::as_const(m_patterns))
        if (isUsablePattern(pattern))
            m_patternBytes.push_back(QFile::encodeName(pattern.trimmed()));
    for (const QByteArray &pattern : m_patternBytes)
        m_patternTails.push_back(literalTail(pattern));
}

bool Exclusions::excludesName(std::string_view name) const
{
    if (name.empty())
        return false;
    // Made only for a name that gets past a tail: most never do.
    std::string text;
    for (std::size_t i = 0; i < m_patternBytes.size(); ++i) {
        if (!mayEndWith(name, m_patternTails[i]))
            continue;
        if (text.empty())
            text.assign(name);
        if (::fnmatch(m_patternBytes[i].constData(), text.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

bool Exclusions::excludesPath(std::string_view path) const
{
    if (m_folderPaths.empty())
        return false;
    const QByteArray clean = normalised(QByteArray(path.data(), qsizetype(path.size())));
    const std::string_view p(clean.constData(), std::size_t(clean.size()));
    return std::any_of(m_folderPaths.begin(), m_folderPaths.end(),
                       [&](const QByteArray &folder) { return isInside(p, folder); });
}

bool Exclusions::excludesItem(std::string_view root, std::string_view path) const
{
    if (excludesPath(path))
        return true;
    // Every component below the root: the root itself was chosen by the
    // user, and its own name is no download in progress.
    std::string_view below = path;
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
        below = path.substr(root.size() + 1);
    else if (const std::size_t slash = path.rfind('/'); slash != std::string_view::npos)
        below = path.substr(slash + 1);
    while (!below.empty()) {
        const std::size_t slash = below.find('/');
        const std::string_view name = below.substr(0, slash);
        if (excludesName(name))
            return true;
        if (slash == std::string_view::npos)
            break;
        below.remove_prefix(slash + 1);
    }
    return false;
}

} // namespace tarnwick
