#pragma once

#include "records.h"

#include <QString>

#include <exception>

// A refusal whose message is shown to the user unchanged.
class AccountError : public std::exception
{
public:
    explicit AccountError(QString message)
        : m_message(std::move(message))
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "AccountError"; }

private:
    QString m_message;
};

// The provider connection of a mailbox lacks the rights for a change.
class ReconnectNeeded : public std::exception
{
public:
    explicit ReconnectNeeded(Record mailbox)
        : m_mailbox(std::move(mailbox))
    {
    }
    const Record &mailbox() const { return m_mailbox; }
    QString message() const;
    const char *what() const noexcept override { return "ReconnectNeeded"; }

private:
    Record m_mailbox;
};

// An operation refused in the current state; its text form starts "Bad state: ".
class StateError : public std::exception
{
public:
    explicit StateError(QString message)
        : m_message(std::move(message))
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "StateError"; }

private:
    QString m_message;
};

// No answer: refused connection, dropped connection, time limit.
class NetworkFailure : public std::exception
{
public:
    explicit NetworkFailure(QString description)
        : m_description(std::move(description))
    {
    }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "NetworkFailure"; }

private:
    QString m_description;
};

// Any other internal failure with a description (paging limits, bad cursors, cache errors).
class Failure : public std::exception
{
public:
    explicit Failure(QString description)
        : m_description(std::move(description))
    {
    }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return "Failure"; }

private:
    QString m_description;
};

// The text form of a caught failure, as a user would read it.
QString failureText(const std::exception_ptr &failure);
