#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// A file dialog that is made the first time it is used. Qt's own dialog builds its whole
// widget tree, a file-system model and its icons as soon as it is constructed, which cost
// more than the rest of the window's start together.
class LazyFileDialog {
public:
    using Setup = std::function<void(QFileDialog&)>;

    // The dialog will be a child of `parent` named `objectName`, set up by `setup`.
    LazyFileDialog(QWidget* parent, QString objectName, Setup setup);
    LazyFileDialog(const LazyFileDialog&) = delete;
    LazyFileDialog& operator=(const LazyFileDialog&) = delete;

    QFileDialog& operator*();
    QFileDialog* operator->() { return &**this; }

private:
    QWidget* parent_;
    QString objectName_;
    Setup setup_;
    QFileDialog* dialog_ = nullptr;  // owned by parent_
};
