#include "platform/TextBreaks.h"

#include <algorithm>

namespace platform {

QString breakableAnywhere(const QString& text, int longRun)
{
    constexpr QChar kZeroWidthSpace(0x200B);
    QString out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    while (start < text.size()) {
        if (text[start].isSpace()) {
            out += text[start++];
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - start <= longRun) {
            out += QStringView(text).mid(start, end - start);
        } else {
            for (qsizetype i = start; i < end; ++i) {
                out += text[i];
                // Not inside a surrogate pair.
                if (i + 1 < end && !text[i].isHighSurrogate())
                    out += kZeroWidthSpace;
            }
        }
        start = end;
    }
    return out;
}

QString paragraphsOfAtMost(const QString& text, qsizetype longest)
{
    QString out;
    out.reserve(text.size() + text.size() / std::max<qsizetype>(1, longest) + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // One paragraph, [start, end), in pieces.
        while (end - start > longest) {
            qsizetype cut = start + longest;
            if (cut - 1 > start && text[cut - 1].isHighSurrogate())
                --cut;
            for (qsizetype i = cut - 1; i > start; --i)
                if (text[i].isSpace()) {
                    cut = i + 1;
                    break;
                }
            out += QStringView(text).mid(start, cut - start);
            out += QLatin1Char('\n');
            start = cut;
        }
        out += QStringView(text).mid(start, end - start);
        if (end < text.size())
            out += QLatin1Char('\n');
        start = end + 1;
    }
    return out;
}

}  // namespace platform
