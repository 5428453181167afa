#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Text attributes as CSS properties ("color" → "#3c3c3c", "font-weight" →
// "bold"), the form Qt's rich text draws.
using TWTextAttributes = QMap<QString, QString>;

// One stretch of text that carries one set of attributes.
struct TWTextRun
{
    QString text;
    TWTextAttributes attributes;

    bool operator==(const TWTextRun &other) const = default;
};

// Builds attributed text from a template whose "%@" placeholders take pieces
// that carry their own attributes; the rest of the template carries the
// whole-text attributes. The result is flat runs, or rich text (HTML) that
// QLabel and QTextDocument draw. Pure functions; any thread.
namespace TWAttributedString {

// Each piece replaces the next "%@" after the previous piece, so a "%@" inside
// a piece (a file name, say) is shown as it is and never filled. Pieces beyond
// the last placeholder are dropped. A piece without an entry in attributes
// takes the whole-text attributes.
QList<TWTextRun> attristrRuns(const QString &templateText, const QStringList &pieces,
                              const QList<TWTextAttributes> &attributes, const TWTextAttributes &attribute);

// The runs as HTML: each run an escaped <span> with its own style, so a
// piece's attributes replace the whole-text ones rather than adding to them.
QString toHtml(const QList<TWTextRun> &runs);

QString attristr(const QString &templateText, const QStringList &pieces, const QList<TWTextAttributes> &attributes,
                 const TWTextAttributes &attribute);

} // namespace TWAttributedString
