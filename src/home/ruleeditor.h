#pragma once

#include "records.h"

#include <QDialog>
#include <QJsonValue>

#include <optional>

class MailStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The form of one rule: account, field, text, action and, for a move, the
// folder. A record without "id" prefills a new rule. Closes accepted with the
// saved rule.
class RuleEditor : public QDialog
{
    Q_OBJECT
public:
    RuleEditor(MailStore *store, std::optional<Record> rule, QWidget *parent = nullptr);

    const std::optional<Record> &savedRule() const { return m_saved; }
    void reject() override;

private:
    enum class Folders { None, Loading, Failed, Loaded };

    void loadFolders();
    void showFolders(Folders state, const RecordList &folders = {});
    void updateRows();
    void save();

    MailStore *m_store;
    std::optional<Record> m_rule;
    std::optional<Record> m_saved;
    QJsonValue m_account; // null: every account
    QString m_field;
    QString m_action;
    std::optional<Record> m_folder;
    Folders m_folders = Folders::None;
    RecordList m_folderList;
    quint64 m_folderLoad = 0; // a list arriving for an older choice is dropped
    bool m_saving = false;

    QComboBox *m_accountBox = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QLineEdit *m_contains = nullptr;
    QComboBox *m_actionBox = nullptr;
    QWidget *m_folderRow = nullptr;
    QLabel *m_folderNote = nullptr;
    QComboBox *m_folderBox = nullptr;
    QLabel *m_deleteNote = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
