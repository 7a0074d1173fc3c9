#pragma once

#include <QDateTime>
#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// One window of the later picker. closed() follows every way of closing, so
// a coroutine can wait for it without a nested event loop.
class LaterStep : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    void done(int result) override;

    // What the choice list gave: a ready-made time, or the free choice.
    std::optional<QDateTime> chosen;
    bool pickFree = false;

Q_SIGNALS:
    void closed();
};

// Shows the picker of later times over `parent`: the ready-made choices for
// now, and a free date and time. Gives the chosen local time, or none when
// dismissed or when the free choice is not in the future. Never resumes once
// `parent` is gone. `clock` gives the current moment (default: the real one).
QCoro::Task<std::optional<QDateTime>> pickLater(QWidget *parent, QString title,
                                                std::function<QDateTime()> clock = {});
