#pragma once

#include <QLineEdit>
#include <QVariantAnimation>

// A one-line text field drawn as an outlined box whose label rests inside it
// while it is empty and unfocused, and floats onto the top border otherwise.
// The hint text appears only while the label has floated and the field is empty.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextField(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    // True while the label sits on the border (focus or content).
    bool isFloating() const;
    // False while the label is moving.
    bool isSettled() const { return m_animation.state() != QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void settle(bool animate);
    QRectF box() const;

    QString m_label;
    QString m_hint;
    qreal m_float = 0.0; // 0: label resting inside, 1: on the border
    bool m_hovered = false;
    QVariantAnimation m_animation;
};
