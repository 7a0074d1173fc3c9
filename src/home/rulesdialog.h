#pragma once

#include "records.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MailStore;
class ProgressRing;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The list of rules: switch, apply now, delete, and the editor for a new or
// an existing rule. Loaded afresh when it opens and after every change.
class RulesDialog : public QDialog
{
    Q_OBJECT
public:
    RulesDialog(MailStore *store, QWidget *parent = nullptr);

    const std::optional<RecordList> &rules() const { return m_rules; }
    QString error() const { return m_error; }
    QString notice() const { return m_notice; }
    // The editor for a rule (none: a new rule); the list reloads when it saved.
    void edit(std::optional<Record> rule);

Q_SIGNALS:
    // The list shows the service's answer (tests wait for it).
    void loaded();

private:
    void load();
    // Runs a change with its error, then loads the list again.
    void guard(std::function<QCoro::Task<void>()> task);
    void rebuild();

    MailStore *m_store;
    std::optional<RecordList> m_rules;
    QString m_error;
    QString m_notice;

    QStackedWidget *m_pages = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QLabel *m_empty = nullptr;
    QVBoxLayout *m_list = nullptr;
};
