#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

// Opens a dialog and waits until it has closed and gone (it is made to delete
// itself on close): its result, or QDialog::Rejected when it was destroyed
// without finishing (its parent closed).
QCoro::Task<int> awaitDialog(QDialog *dialog);
