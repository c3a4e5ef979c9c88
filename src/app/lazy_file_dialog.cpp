/*
 * Builds the dialog at the first dereference, names it and sets it up, then hands out that same
 * dialog afterwards.
 */
#include "lazy_file_dialog.h"

#include <QFileDialog>

LazyFileDialog::LazyFileDialog(QWidget* parent, QString objectName, Setup setup)
    : parent_(parent), objectName_(std::move(objectName)), setup_(std::move(setup)) {}

QFileDialog& LazyFileDialog::operator*() {
    if (!dialog_) {
        dialog_ = new QFileDialog(parent_);
        dialog_->setObjectName(objectName_);
        setup_(*dialog_);
    }
    return *dialog_;
}
