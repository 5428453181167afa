/*
 * Fills "%@" placeholders left to right while a parallel list records which piece each character
 * came from. It then cuts the text into runs wherever that origin changes, and renders the runs as
 * styled HTML spans.
 */
#include "support/TWAttributedString.h"

namespace TWAttributedString {

QList<TWTextRun> attristrRuns(const QString &templateText, const QStringList &pieces,
                              const QList<TWTextAttributes> &attributes, const TWTextAttributes &attribute)
{
    static const QString placeholder = QStringLiteral("%@");
    QString text = templateText;
    // Which piece each character came from; -1 for the template.
    QList<int> origin(text.size(), -1);
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const qsizetype at = text.indexOf(placeholder, cursor);
        if (at < 0)
            break;
        const QString &piece = pieces.at(i);
        text.replace(at, placeholder.size(), piece);
        // origin is edited in step with text, so both keep the same length.
        origin.remove(at, placeholder.size());
        origin.insert(at, piece.size(), static_cast<int>(i));
        cursor = at + piece.size();
    }

    QList<TWTextRun> runs;
    // Template text between pieces forms its own run: "Delete %@?" with "a.txt" gives "Delete ",
    // "a.txt" and "?". An empty piece leaves no run at all.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start + 1;
        while (end < text.size() && origin.at(end) == origin.at(start))
            ++end;
        const int piece = origin.at(start);
        runs.append({text.mid(start, end - start),
                     piece >= 0 && piece < attributes.size() ? attributes.at(piece) : attribute});
        start = end;
    }
    return runs;
}

QString toHtml(const QList<TWTextRun> &runs)
{
    QString html;
    for (const TWTextRun &run : runs) {
        QString escaped = run.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (run.attributes.isEmpty()) {
            html += escaped;
            continue;
        }
        QString style;
        // QMap iterates in key order, so {font-weight: bold, color: red} gives
        // "color:red;font-weight:bold;".
        for (auto it = run.attributes.constBegin(); it != run.attributes.constEnd(); ++it)
            style += it.key() + QLatin1Char(':') + it.value() + QLatin1Char(';');
        // The multi-argument arg() fills %1 and %2 in one pass, so a "%1" inside the run's text is
        // not replaced again.
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style.toHtmlEscaped(), escaped);
    }
    return html;
}

QString attristr(const QString &templateText, const QStringList &pieces, const QList<TWTextAttributes> &attributes,
                 const TWTextAttributes &attribute)
{
    return toHtml(attristrRuns(templateText, pieces, attributes, attribute));
}

} // namespace TWAttributedString
