/*
 * Decides whether a string can be an XML element name or plain character data, and turns text that
 * cannot into a percent-encoded form and back. The checks and the encoder walk the UTF-16 string
 * by code point, so a surrogate pair is judged as one character and a lone surrogate is still
 * seen. Encoding goes through UTF-8 bytes, and decoding gathers those bytes again before turning
 * them into characters. Nothing in the encoded text marks it as encoded, so a caller has to know
 * which form it holds: decoding a plain "%41" gives "A".
 */
#include "settings/XmlText.h"

#include <QByteArray>

namespace filora::xmlText {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char hexDigits[] = "0123456789ABCDEF";

// The code point starting at `i`; a lone surrogate is returned as itself.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype *length)
{
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(unit, text.at(i + 1));
    }
    *length = 1;
    return unit.unicode();
}

// The gap from 0xD800 to 0xDFFF leaves out surrogates, so a lone one returned by codePointAt()
// fails here and gets encoded.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlSpace(char32_t c)
{
    return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD;
}

bool isNameStartChar(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// True for an empty string as well; needsEncoding() therefore tests for that first.
bool isOnlySpace(const QString &text)
{
    for (const QChar c : text)
        if (!isXmlSpace(c.unicode()))
            return false;
    return true;
}

// UTF-8, except that a lone surrogate is written like any other code point below 0x10000.
void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    if (c >= 0x10000) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(static_cast<char16_t>(c));
    }
}

// Reads what appendUtf8 wrote; a malformed sequence becomes one replacement character per byte.
void appendDecoded(QString &out, const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes.at(i));
        qsizetype length = 0;
        char32_t c = 0;
        // The least value that needs a sequence of this length. It rejects overlong forms: C0 80
        // would decode to 0, below 0x80, and gives two replacement characters instead.
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1Fu;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0Fu;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07u;
            smallest = 0x10000;
        }
        // A stray continuation byte or an invalid lead leaves `length` at 0 and fails here. The
        // bounds test comes first because the loop below reads up to `length` bytes.
        bool whole = length > 0 && i + length <= bytes.size();
        for (qsizetype k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes.at(i + k));
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        // Surrogate values pass on purpose: ED A0 80 gives back the lone 0xD800 that appendUtf8()
        // wrote, which a strict UTF-8 decoder would refuse.
        if (!whole || c < smallest || c > 0x10FFFF) {
            appendCodePoint(out, replacementCharacter);
            // Moves on by one byte only, so a valid character right after a broken lead byte is
            // still read.
            ++i;
            continue;
        }
        appendCodePoint(out, c);
        i += length;
    }
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

bool isValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    qsizetype length = 0;
    for (qsizetype i = 0; i < name.size(); i += length) {
        const char32_t c = codePointAt(name, i, &length);
        if (!(i == 0 ? isNameStartChar(c) : isNameChar(c)))
            return false;
    }
    return true;
}

bool needsEncoding(const QString &text)
{
    if (!text.isEmpty() && isOnlySpace(text))
        return true;
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); i += length)
        if (!isXmlChar(codePointAt(text, i, &length)))
            return true;
    return false;
}

QString percentEncoded(const QString &text)
{
    // White space is legal XML, so the character test alone would leave it as it is; a single
    // space becomes "%20", while the space in "a b" stays.
    const bool everything = isOnlySpace(text);
    QString out;
    out.reserve(text.size());
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); i += length) {
        const char32_t c = codePointAt(text, i, &length);
        // '%' is escaped although XML allows it, so that "%41" becomes "%2541" and decodes to
        // itself, not to "A".
        if (everything || c == '%' || !isXmlChar(c)) {
            QByteArray bytes;
            appendUtf8(bytes, c);
            for (const char byte : bytes) {
                const auto value = static_cast<unsigned char>(byte);
                out += QLatin1Char('%');
                out += QLatin1Char(hexDigits[value >> 4]);
                out += QLatin1Char(hexDigits[value & 0xF]);
            }
        } else {
            out += QStringView(text).mid(i, length);
        }
    }
    return out;
}

QString percentDecoded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Bytes of consecutive escapes wait here, since one character can span several: "%EF%BF%BF" is
    // the single code point 0xFFFF.
    QByteArray pending;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0
            && hexValue(text.at(i + 2)) >= 0) {
            pending += static_cast<char>(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2)));
            i += 2;
            continue;
        }
        // Pending bytes must go out before the plain character to keep the order; with none
        // pending this adds nothing.
        appendDecoded(out, pending);
        pending.clear();
        out += text.at(i);
    }
    // Text that ends in an escape still has its last bytes waiting.
    appendDecoded(out, pending);
    return out;
}

} // namespace filora::xmlText
