#pragma once

#include "core/PlainError.h"

namespace filora {

// Why a page could not be stored or the document not be written.
class PdfError : public PlainError
{
public:
    using PlainError::PlainError;
};

} // namespace filora
