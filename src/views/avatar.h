#pragma once

#include "person.h"

#include <QWidget>

class QPainter;

// The badge colours for a key (an address, or a name), for the current palette.
AvatarColors avatarColors(QStringView key);

// The round initials badge of a person: coloured by the address (or the name
// when there is none), the same in every window and on every run.
void paintAvatar(QPainter &painter, const QRectF &circle, QStringView name, QStringView address);

class Avatar : public QWidget
{
    Q_OBJECT
public:
    // `size` is the diameter in pixels (the list uses 32; other screens 30, 34, 40).
    Avatar(const QString &name, const QString &address, int size, QWidget *parent = nullptr);

    void setPerson(const QString &name, const QString &address);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_address;
    int m_size;
};
