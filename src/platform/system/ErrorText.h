// A readable text for an error code, in the user's language. Plain C++; nothing here knows Qt.
#pragma once

#include "platform/system/LastError.h"

#include <string>

namespace platform {

// A sentence a user can act on, for any code: our own texts for the providers' codes and the
// common file errors, the C library's text otherwise, and a generic text for an unknown code.
// Never empty. Our own texts are written in English and pass through `translate`, given one
// (the window's lookup in the user's language, UTF-8 out); the C library's come in the language
// of the process's locale (LC_MESSAGES), as the system gives them.
using TranslateText = std::string (*)(const char* text);
std::string errorText(ErrorCode code, TranslateText translate = nullptr);

} // namespace platform
