#pragma once

#include <QString>

namespace filora::xmlText {

// True when `name` is an XML 1.0 element name, so that a file holding it parses again.
bool isValidName(const QString &name);
// True when `text` cannot be stored as plain character data and read back unchanged: it holds
// a character XML 1.0 cannot carry, or it is only white space, which the reader drops.
bool needsEncoding(const QString &text);
// `text` with every character needsEncoding() objects to, and every '%', written as the
// percent-encoded bytes of its UTF-8 form (a lone surrogate as its three-byte form).
QString percentEncoded(const QString &text);
// The inverse of percentEncoded(); a '%' not followed by two hex digits stays as it is.
QString percentDecoded(const QString &text);

} // namespace filora::xmlText
