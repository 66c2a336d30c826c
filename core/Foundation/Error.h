#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vorlane {

// Base of every exception thrown by storage, archive and coding code. The
// description is the complete German sentence shown to the user.
class Error : public std::exception {
public:
    Error() = default;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    ~Error() override = default;

    virtual QString description() const = 0;

    // UTF-8 of description(); valid as long as the error lives.
    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

} // namespace vorlane
