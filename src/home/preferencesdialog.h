#pragma once

#include <QDialog>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <utility>

class MailStore;
class QComboBox;
class QLabel;
class QVBoxLayout;

// The user's preferences that live in the document on the service, one row
// each: a name and a line about it on the left, a drop-down on the right. A
// choice is saved at once; when the save fails the drop-down shows the
// stored value again and the line under the rows says why.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    // The text shown for a choice and the value stored under the key.
    using Choice = std::pair<QString, QJsonValue>;

    PreferencesDialog(MailStore *store, QWidget *parent = nullptr);

    // One more row for the preference `key`: `fallback` is shown while the
    // document holds no valid value. The drop-down's object name is
    // "preference:" + key.
    QComboBox *addChoiceRow(const QString &key, const QString &label, const QString &hint,
                            const QList<Choice> &choices, const QJsonValue &fallback);
    QString errorText() const;

private:
    struct Row
    {
        QString key;
        QList<Choice> choices;
        QJsonValue fallback;
        QPointer<QComboBox> box;
    };
    void refresh();
    QCoro::Task<void> save(QString key, QJsonValue value);

    QPointer<MailStore> m_store;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_error = nullptr;
    QList<Row> m_choiceRows;
};
