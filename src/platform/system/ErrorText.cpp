// Readable texts for error codes: what went wrong and what the user can do about it.
#include "platform/system/ErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// Marks our own sentences for Qt's translation tools, which read the sources; the window looks
// each one up in the user's language. Nothing here needs Qt for that.
#define QT_TRANSLATE_NOOP(scope, text) text

namespace platform {

namespace {

struct KnownText {
    ErrorCode code;
    const char* text;
};

// Our own wording for the codes a user is most likely to meet; the C library's texts say what
// happened but not what to do.
constexpr KnownText kKnownTexts[] = {
    {0, QT_TRANSLATE_NOOP("ErrorText", "The operation completed successfully.")},
    {kErrorProviderNotFound,
     QT_TRANSLATE_NOOP("ErrorText", "No cryptographic provider of the requested type and name is "
                                    "available. Choose another algorithm.")},
    {kErrorAlgorithmNotOffered,
     QT_TRANSLATE_NOOP("ErrorText", "The cryptographic provider does not offer the requested hash "
                                    "algorithm. Choose another algorithm.")},
    {kErrorInvalidHandle,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The hash object or provider is not valid: it was never created or "
                       "has already been released.")},
    {kErrorHashFinished,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The hash value has already been taken, so no more data can be added "
                       "to this hash. Start a new computation.")},
    {kErrorBufferTooSmall,
     QT_TRANSLATE_NOOP("ErrorText", "The buffer is too small for the hash value.")},
    {kErrorHashFailed,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The hash library could not process the data. Try again; if it happens "
                       "again, reinstall the program's libraries.")},
    {kErrorNotRegularFile,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The chosen item is a pipe, a socket or a character device, not a "
                       "file that can be read to its end. Choose a regular file.")},
    {kErrorFileLocked,
     QT_TRANSLATE_NOOP("ErrorText",
                       "Another program is writing to the file and has locked it. Wait until "
                       "it has finished or close it, then try again.")},
    {kErrorReadStopped,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The reading of the file was stopped while it waited for the medium.")},
    {kErrorFileChanged,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The file was changed while it was read, so its digest would be of "
                       "contents it never had. Compute it again once nothing writes to it.")},
    {ENOENT,
     QT_TRANSLATE_NOOP(
         "ErrorText", "The file does not exist. Check its name and folder, then choose it again.")},
    {EACCES, QT_TRANSLATE_NOOP(
                 "ErrorText",
                 "You do not have permission to read the file. Ask its owner for read access or "
                 "choose another file.")},
    {EPERM,
     QT_TRANSLATE_NOOP(
         "ErrorText", "The operation is not permitted on this file. Choose another file or ask the "
                      "system's administrator.")},
    {EISDIR,
     QT_TRANSLATE_NOOP("ErrorText", "The chosen item is a folder, not a file. Choose a file.")},
    {ENOTDIR, QT_TRANSLATE_NOOP(
                  "ErrorText",
                  "A part of the file's path is not a folder. Check the path and choose the file "
                  "again.")},
    {ENAMETOOLONG,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The file's name or path is too long. Move or rename the file, then try "
                       "again.")},
    {ELOOP, QT_TRANSLATE_NOOP("ErrorText",
                              "The file's path contains too many symbolic links. Check the path.")},
    {ENOMEM, QT_TRANSLATE_NOOP(
                 "ErrorText",
                 "There is not enough memory to complete the operation. Close other programs, then "
                 "try again.")},
    {EIO, QT_TRANSLATE_NOOP(
              "ErrorText",
              "The file could not be read because of an input/output error. Check the disk or the "
              "medium, then try again.")},
    {EAGAIN,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The file is temporarily unavailable. Wait a moment, then try again.")},
    {EMFILE,
     QT_TRANSLATE_NOOP(
         "ErrorText", "Too many files are open in the program. Close some files, then try again.")},
    {ENFILE, QT_TRANSLATE_NOOP(
                 "ErrorText",
                 "Too many files are open on the system. Close some programs, then try again.")},
    {ENXIO, QT_TRANSLATE_NOOP(
                "ErrorText",
                "The device behind the file is not available. Check that it is connected, then try "
                "again.")},
    {ENODEV, QT_TRANSLATE_NOOP(
                 "ErrorText",
                 "The device behind the file is not available. Check that it is connected, then "
                 "try again.")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("ErrorText", "The file is too large to be opened.")},
    {EFBIG, QT_TRANSLATE_NOOP("ErrorText", "The file is too large to be opened.")},
    {ESTALE, QT_TRANSLATE_NOOP(
                 "ErrorText",
                 "The file is on a network share that is no longer available. Reconnect the share, "
                 "then try again.")},
    {EINVAL,
     QT_TRANSLATE_NOOP("ErrorText", "The file cannot be read in this way. Choose a regular file.")},
    {EBADF, QT_TRANSLATE_NOOP("ErrorText", "The file is not open. Choose the file again.")},
    {ETXTBSY,
     QT_TRANSLATE_NOOP("ErrorText",
                       "The file is busy. Wait until the program using it has finished, then try "
                       "again.")},
};

} // namespace

std::string errorText(ErrorCode code, TranslateText translate) {
    const auto own = [translate](const char* text) {
        return translate != nullptr ? translate(text) : std::string(text);
    };
    for (const KnownText& known : kKnownTexts) {
        if (known.code == code) {
            return own(known.text);
        }
    }
    // errno values are small; the C library knows every one it defines, and words it in the
    // language of the process's locale.
    if (code < 0x10000 && strerrordesc_np(static_cast<int>(code)) != nullptr) {
        char buffer[256];
        std::string text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
        // A sentence, like ours; a full stop after a text that ends in another script's letter
        // would look wrong, and those scripts have their own.
        const auto last = static_cast<unsigned char>(text.empty() ? '.' : text.back());
        if (last != '.' && last < 0x80) {
            text += '.';
        }
        return text;
    }
    std::string text =
        own(QT_TRANSLATE_NOOP("ErrorText", "An unknown error has occurred (code %1)."));
    char number[16];
    std::snprintf(number, sizeof number, "0x%.8X", static_cast<unsigned>(code));
    if (const std::size_t at = text.find("%1"); at != std::string::npos) {
        text.replace(at, 2, number);
    } else {
        // A translation that lost the place of the number still must not lose the number.
        text += ' ';
        text += number;
    }
    return text;
}

} // namespace platform
