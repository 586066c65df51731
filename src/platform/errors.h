#pragma once

#include <QString>
#include <stdexcept>

/// Base of the exceptions the system raises; the message is what the user is shown.
class RosterError : public std::runtime_error
{
public:
    explicit RosterError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

    /// For a failure of the surroundings rather than of what the action was asked to do (a full
    /// disk, a lock held by another program, a damaged, unreadable or read-only file): what to
    /// tell the user, in the form of causeMessage. Empty for every other failure.
    virtual QString causeText() const { return {}; }

private:
    QString m_message;
};

/// A file could not be read or written; the message is the file layer's own text.
class FileError : public RosterError
{
public:
    using RosterError::RosterError;
};

/// Thrown by a "before" event to give up the operation without a message.
class AbortOp : public RosterError
{
public:
    AbortOp() : RosterError(QStringLiteral("操作已取消")) {}
};

/// The text to show for any exception that reaches the default error display.
QString exceptionText(const std::exception& e);

/// The one form in which the program names the cause of a failure: a Chinese sentence, then the
/// underlying layer's own text in brackets, "磁盘已满，无法写入数据库（database or disk is full）".
QString causeMessage(const QString& sentence, const QString& detail);

/// The one form of a failed file operation: `sentence` (which names the file), then what the
/// file system's text `reason` means in Chinese where it is known, then that text in brackets:
/// "无法写入文件 /a/b.txt：磁盘已满（No space left on device）".
QString fileFailureText(const QString& sentence, const QString& reason);

/// The cause text of any exception (RosterError::causeText); empty for others.
QString causeText(const std::exception& e);
