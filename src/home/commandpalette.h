#pragma once

#include "fuzzymatch.h"
#include "records.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

// One line of the palette: what it shows, and what the home screen does
// when it is chosen.
struct PaletteEntry
{
    enum class Kind {
        Action,  // an action on the selected message: `value` is its name
        Command, // something the window does: `value` names it
        View,    // a fixed view: `value` is its name
        Account, // an account's inbox: `value` is the address
        Group,   // an account group: `value` is its name
        Folder,  // a provider folder: `mailboxId` and `folder`
        Contact, // a new message to `value`
        Search,  // a recent search: `value` is its text
    };
    Kind kind = Kind::Command;
    QString label;  // plain text, as it comes (folder and contact names are the outside's)
    QString detail; // muted, after the label
    QString keys;   // the shortcut, at the right
    QString value;
    qint64 mailboxId = 0;
    Record folder;
    qint64 messageId = 0; // an action's message: it acts on no other
};

// The entries that match the typed text, best first; all of them, in their
// own order, while nothing is typed.
class PaletteModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<PaletteEntry> entries);
    void filter(const QString &typed);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const PaletteEntry &entryAt(int row) const { return m_entries[m_rows[row]]; }
    const Fuzzy::Text &textAt(int row) const { return m_texts[m_rows[row]]; }
    // The folded query the rows were chosen by.
    const QString &query() const { return m_query; }

private:
    QList<PaletteEntry> m_entries;
    QList<Fuzzy::Text> m_texts; // label and detail, prepared once per opening
    QList<int> m_rows;          // indexes into m_entries
    QString m_query;
    QString m_labelAndDetail; // translated once per opening: the view asks every row
};

// The command palette (Ctrl+K) over the home screen: a field above the list
// of what the window can do and show now. Typing filters, Up and Down (and
// Page Up, Page Down) move, Enter runs the entry, Escape or a click beside
// the panel closes it.
class CommandPalette : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 600;

    explicit CommandPalette(QWidget *host);

    void open(QList<PaletteEntry> entries);
    // New entries while open (the store changed): the typed text stays, and
    // so does the current entry where it is still there.
    void refresh(QList<PaletteEntry> entries);
    void dismiss();
    bool isOpen() const { return isVisible(); }
    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    PaletteModel *model() const { return m_model; }

Q_SIGNALS:
    void chosen(const PaletteEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // The field keeps the keyboard: Tab does not reach the screen behind.
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    void filter(const QString &typed);
    void step(int rows);
    void run(int row);

    QWidget *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_empty = nullptr;
    PaletteModel *m_model = nullptr;
    QPointer<QWidget> m_focusBefore;
};
