#include "avatar.h"

#include "person.h"
#include "theme.h"

#include <QPainter>

AvatarColors avatarColors(QStringView key)
{
    return avatarColors(key, isDark());
}

void paintAvatar(QPainter &painter, const QRectF &circle, QStringView name, QStringView address)
{
    const AvatarColors colors = avatarColors(address.isEmpty() ? name : address);
    // The caller's pen, brush and font come back with the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawEllipse(circle);
    QFont font = painter.font();
    // A circle 32 high gives 12.16, rounded to 12 pixels; the lower bound of 1 keeps the size
    // valid for tiny circles.
    font.setPixelSize(qMax(1, qRound(circle.height() * 0.38)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.text);
    painter.drawText(circle, Qt::AlignCenter, initials(name, address));
    painter.restore();
}

Avatar::Avatar(const QString &name, const QString &address, int size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_address(address)
    , m_size(size)
{
    setFixedSize(size, size);
}

void Avatar::setPerson(const QString &name, const QString &address)
{
    m_name = name;
    m_address = address;
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAvatar(painter, QRectF(rect()), m_name, m_address);
}
