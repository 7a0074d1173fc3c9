#pragma once

#include "glyphs.h"
#include "records.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class MailStore;
class QLabel;
class QPushButton;
class ProgressRing;

Glyph fileIcon(const QString &name);

// One file: its icon, name and size. With an open action a click opens it;
// with a remove action a small close button removes it (compose).
class AttachmentChip : public QWidget
{
    Q_OBJECT
public:
    AttachmentChip(const QString &name, const QString &type, qint64 size, std::function<void()> open = {},
                   std::function<void()> remove = {}, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect textBox() const;

    QString m_name;
    QString m_size;
    Glyph m_glyph;
    std::function<void()> m_open;
    bool m_removable;
    bool m_hovered = false;
};

// The attachments of the reader's message: loads the list after its first
// frame and shows loading, the failure with "Try again", or the chips.
class AttachmentBar : public QWidget
{
    Q_OBJECT
public:
    // Opens an address outside the app; false when it could not.
    using UrlOpener = std::function<bool(const QUrl &)>;

    AttachmentBar(MailStore *store, Record message, UrlOpener opener = {}, QWidget *parent = nullptr);

    // Follows the store's entry for the message.
    void refresh();
    // Opens the attachment at `index` of the list, or reloads a stale list.
    void open(int index);
    QString stateText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void tryAgain();

    QPointer<MailStore> m_store;
    Record m_message;
    UrlOpener m_opener;
    QString m_key;
    bool m_shown = false;
    QWidget *m_content = nullptr;
};
