#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

// An on/off switch: a rounded track with a knob.
class Switch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {36, 20}; }
    // Read at paint time; a screen reader reads it as a check box.
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One rule of the list: its switch, its line, how often it acted, "Apply
// now" and delete. A click elsewhere on the row opens it.
class RuleRow : public QWidget
{
    Q_OBJECT
public:
    RuleRow(const QString &line, qint64 hits, bool enabled, QWidget *parent = nullptr);

Q_SIGNALS:
    void opened();
    void switched(bool on);
    void applyRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
