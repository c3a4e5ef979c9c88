#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// The colour of a link on `background`: blue, as links are, where that stands out from it;
// on a dark background the palette's own link colour where it does (a contrast of 4.5:1,
// as for text), else a light blue that does.
QColor LinkColour(const QColor& background, const QColor& paletteLink);

// A label that is a link for the keyboard too: Tab reaches it, Enter or Space presses it
// as a click does, and it shows the focus as a button does. No Q_OBJECT of its own, so
// that assistive technology still finds the QLabel that MakeAccessibleLink makes a link.
class LinkLabel : public QLabel {
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    void setPressHandler(std::function<void()> handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void colourByPalette();

    std::function<void()> pressHandler_;
    bool colouring_ = false;
};
