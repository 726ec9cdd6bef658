#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error class the program reports: its message goes to the standard error box.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Silent abort: ends a handler without any report.
class EAbort : public Exception {
public:
    EAbort()
        : Exception(QString()) {}
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A stream that ends before the data it must hold.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A picture whose data is not a valid image of its kind.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// The media-player component without a device, or a device that cannot be opened.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// An operation refused in the object's present state (a property out of range, a visible
// window made modal).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A stored resource (a form's description) that does not exist.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};
