/*
 * Presents a marked QLabel to assistive technology as a link that can be pressed.
 * MakeAccessibleLink installs a factory and marks the label with a dynamic property; the factory
 * answers only for labels so marked, and a press is sent to the label as mouse events.
 */
#include "accessible_link.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr char kLinkProperty[] = "mazekoAccessibleLink";

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(QWidget* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // The same click the mouse makes, so that the label's own handling decides.
        const QPointF centre = QRectF(widget()->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, centre, widget()->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &click);
        }
    }
};

QAccessibleInterface* LinkFactory(const QString& className, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    // Qt asks again with each base class's name, so subclasses of QLabel match too. A null result
    // leaves the object to Qt's other factories.
    if (className != QLatin1String("QLabel") || !label || !label->property(kLinkProperty).toBool()) return nullptr;
    return new AccessibleLink(label);
}

}  // namespace

void MakeAccessibleLink(QLabel* label) {
    // The static initialiser installs the factory once, however many labels are marked.
    static const bool installed = (QAccessible::installFactory(LinkFactory), true);
    (void)installed;
    label->setProperty(kLinkProperty, true);
}
