#include "results/PreviewText.h"

#include <QStringDecoder>

namespace tarnwick {

namespace PreviewText {

QString forDisplay(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if ((c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c < 0xA0)) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString decodeHead(const QByteArray &head, bool truncated)
{
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(head).value_or(QStringConverter::Utf8);
    // Both drop a byte order mark. A stateful decoder holds back an unfinished
    // last sequence, which in a truncated head is only the cut; a whole file's
    // unfinished tail is shown as U+FFFD like any other invalid byte.
    QStringDecoder decoder(encoding, truncated ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    return forDisplay(decoder.decode(head));
}

} // namespace PreviewText

} // namespace tarnwick
