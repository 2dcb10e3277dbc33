#pragma once

// libjpeg's errors as a jump back to the caller, with the library's message kept. Within src/pdf only.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace filora {

struct JpegErrors
{
    jpeg_error_mgr base;
    jmp_buf escape;
    char message[JMSG_LENGTH_MAX];

    // Installed as the library's error_exit: keeps the message and jumps to `escape`.
    static void exit(j_common_ptr info)
    {
        auto *errors = reinterpret_cast<JpegErrors *>(info->err);
        (*info->err->format_message)(info, errors->message);
        std::longjmp(errors->escape, 1);
    }
};

} // namespace filora
