#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

class ProgressRing;
class QHBoxLayout;
class ElidedLabel;
class QLabel;

// A heading of the sidebar: small muted capitals-like title and controls at its right.
class SectionLabel : public QWidget
{
    Q_OBJECT
public:
    explicit SectionLabel(const QString &title, QWidget *parent = nullptr);
    void addTrailing(QWidget *control);

private:
    QHBoxLayout *m_layout;
};

// The header of an account group: a chevron, the name and the number of mailboxes.
class GroupHeader : public QWidget
{
    Q_OBJECT
public:
    explicit GroupHeader(QWidget *parent = nullptr);
    void setGroup(const QString &name, int count, bool collapsed);
    QString name() const { return m_name; }
    bool isCollapsed() const { return m_collapsed; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void toggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_name;
    int m_count = 0;
    bool m_collapsed = false;
    bool m_hovered = false;
};

// The small "Find account" field with a search mark and a clear control.
class AccountFilterField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AccountFilterField(QWidget *parent = nullptr);

private:
    QAction *m_clear;
};

// The line at the foot of the sidebar about the synchronisation.
class SyncStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit SyncStatusBar(QWidget *parent = nullptr);
    void setStatus(bool offline, const QString &text);
    QString text() const;

private:
    QLabel *m_icon;
    QLabel *m_text;
};

// The fold arrow after an account: down while its folders are hidden, up
// while they are shown, and a small ring while their list is being fetched.
class FolderToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FolderToggle(QWidget *parent = nullptr);
    void setState(bool loading, bool shown);
    bool isLoading() const { return m_loading; }
    bool isShown() const { return m_shown; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ProgressRing *m_ring;
    bool m_loading = false;
    bool m_shown = false;
    bool m_hovered = false;
};
