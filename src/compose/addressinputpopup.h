#pragma once

#include "contacts.h"

#include <QFrame>

class QListView;
class SuggestionModel;

// The contacts offered below an address field. A tooltip-type window that
// never takes the focus, so the field keeps the caret and every key while
// the list is open; the field moves the highlight and chooses.
class AddressInputPopup : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;
    static constexpr int kMaxHeight = 280;
    static constexpr int kRowHeight = 44;

    explicit AddressInputPopup(QWidget *field);

    // Shows these contacts with the first one highlighted; the highlight
    // stays where it was when the same contacts come again.
    void setContacts(const QList<Contact> &contacts);
    const QList<Contact> &contacts() const;
    int highlighted() const;
    // Moves the highlight by `step` rows, stopping at the first and last.
    void moveHighlight(int step);
    // Opens (or moves) the list under the field, or above it when the screen ends first.
    void showUnder(QWidget *field);

    QListView *list() const { return m_list; }

Q_SIGNALS:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void highlight(int row);

    SuggestionModel *m_model;
    QListView *m_list;
};
