/*
** The one error convention of the tool. A reader that meets input it cannot
** use throws an Error that says where (the file as the user named it, and
** the line when there is one) and what is wrong; the first one ends the
** reading. Each command catches Error at its top, prints what() on standard
** error and exits with EXIT_UNUSABLE: "file:line: error: what is wrong".
**
** A lookup that does not know the file (a name in the configuration, say)
** throws an Error with its message alone; the reader that called it knows
** the place and throws the message again there (Error::At).
*/
#ifndef FOOTPLATE_COMMON_ERROR_H
#define FOOTPLATE_COMMON_ERROR_H

#include <stdexcept>
#include <string>

namespace footplate {

class Error : public std::runtime_error {
public:
    /* line: 1-based; 0 for the file as a whole ("file: error: ..."). */
    Error(const std::string& file, int line, const std::string& message);
    /* A message whose place the caller adds: what() is the message alone. */
    explicit Error(const std::string& message);

    const std::string& Message() const { return message_; }

    /* The same message at a place in a file. */
    Error At(const std::string& file, int line) const { return Error(file, line, message_); }

private:
    std::string message_;
};

/* Writes the error's line on standard error; returns EXIT_UNUSABLE for the command to exit with. */
int ReportError(const Error& error);

} // namespace footplate

#endif
