#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class MailStore;
class QVBoxLayout;

// The language chooser: the favourites first, then the other languages, each
// with a star that adds it to the favourites or takes it out.
class LanguagePicker : public QDialog
{
    Q_OBJECT
public:
    LanguagePicker(MailStore *store, const QString &title, QWidget *parent = nullptr);
    const std::optional<QString> &choice() const { return m_choice; }

private:
    void refresh();

    MailStore *m_store;
    QVBoxLayout *m_rows = nullptr;
    std::optional<QString> m_choice;
    // What the rows show: they are built again only when it changes.
    std::optional<std::pair<QStringList, QString>> m_shown;
};

// Asks for a language; none when cancelled. The title is "Translate to" unless given.
QCoro::Task<std::optional<QString>> pickLanguage(QWidget *parent, MailStore *store,
                                                 QString title = {});

// A five-pointed star, filled or outlined.
QIcon starIcon(bool filled, const QColor &colour);
