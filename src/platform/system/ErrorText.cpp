// Readable texts for error codes: what went wrong and what the user can do about it.
#include "platform/system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct KnownText {
    ErrorCode code;
    const char* text;
};

// Our own wording for the codes a user is most likely to meet; the C library's texts say what
// happened but not what to do.
constexpr KnownText kKnownTexts[] = {
    {0, "The operation completed successfully."},
    {kErrorProviderNotFound, "No cryptographic provider of the requested type and name is "
                             "available. Choose another algorithm."},
    {kErrorAlgorithmNotOffered, "The cryptographic provider does not offer the requested hash "
                                "algorithm. Choose another algorithm."},
    {kErrorInvalidHandle, "The hash object or provider is not valid: it was never created or "
                          "has already been released."},
    {kErrorHashFinished, "The hash value has already been taken, so no more data can be added "
                         "to this hash. Start a new computation."},
    {kErrorBufferTooSmall, "The buffer is too small for the hash value."},
    {kErrorHashFailed, "The hash library could not process the data. Try again; if it happens "
                       "again, reinstall the program's libraries."},
    {kErrorNotRegularFile, "The chosen item is a pipe, a socket or a character device, not a "
                           "file that can be read to its end. Choose a regular file."},
    {kErrorFileLocked, "Another program is writing to the file and has locked it. Wait until "
                       "it has finished or close it, then try again."},
    {kErrorReadStopped, "The reading of the file was stopped while it waited for the medium."},
    {kErrorFileChanged, "The file was changed while it was read, so its digest would be of "
                        "contents it never had. Compute it again once nothing writes to it."},
    {ENOENT, "The file does not exist. Check its name and folder, then choose it again."},
    {EACCES, "You do not have permission to read the file. Ask its owner for read access or "
             "choose another file."},
    {EPERM, "The operation is not permitted on this file. Choose another file or ask the "
            "system's administrator."},
    {EISDIR, "The chosen item is a folder, not a file. Choose a file."},
    {ENOTDIR, "A part of the file's path is not a folder. Check the path and choose the file "
              "again."},
    {ENAMETOOLONG, "The file's name or path is too long. Move or rename the file, then try "
                   "again."},
    {ELOOP, "The file's path contains too many symbolic links. Check the path."},
    {ENOMEM, "There is not enough memory to complete the operation. Close other programs, then "
             "try again."},
    {EIO, "The file could not be read because of an input/output error. Check the disk or the "
          "medium, then try again."},
    {EAGAIN, "The file is temporarily unavailable. Wait a moment, then try again."},
    {EMFILE, "Too many files are open in the program. Close some files, then try again."},
    {ENFILE, "Too many files are open on the system. Close some programs, then try again."},
    {ENXIO, "The device behind the file is not available. Check that it is connected, then try "
            "again."},
    {ENODEV, "The device behind the file is not available. Check that it is connected, then "
             "try again."},
    {EOVERFLOW, "The file is too large to be opened."},
    {EFBIG, "The file is too large to be opened."},
    {ESTALE, "The file is on a network share that is no longer available. Reconnect the share, "
             "then try again."},
    {EINVAL, "The file cannot be read in this way. Choose a regular file."},
    {EBADF, "The file is not open. Choose the file again."},
    {ETXTBSY, "The file is busy. Wait until the program using it has finished, then try "
              "again."},
};

} // namespace

std::string errorText(ErrorCode code) {
    for (const KnownText& known : kKnownTexts) {
        if (known.code == code) {
            return known.text;
        }
    }
    // errno values are small; the C library knows every one it defines.
    if (code < 0x10000) {
        if (const char* description = strerrordesc_np(static_cast<int>(code))) {
            std::string text = description;
            if (!text.empty() && text.back() != '.') {
                text += '.';
            }
            return text;
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "An unknown error has occurred (code 0x%.8X).",
                  static_cast<unsigned>(code));
    return text;
}

} // namespace platform
