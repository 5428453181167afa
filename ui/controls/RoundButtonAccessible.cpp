/*
 * Exposes a RoundButton to assistive tools as a push button. Its name falls back to the title and
 * its description gives the ring's fill as a rounded percentage. Its press action runs press() and
 * then release(), as a click would. install() hands AccessibleClasses::readThrough a factory under
 * RoundButton's class name.
 */
#include "controls/RoundButtonAccessible.h"

#include "controls/AccessibleClasses.h"
#include "controls/RoundButton.h"

#include <QAccessibleWidget>
#include <QLocale>

#include <cmath>

namespace tarnwick {

namespace {

class RoundButtonAccessibleInterface : public QAccessibleWidget
{
public:
    explicit RoundButtonAccessibleInterface(RoundButton *div)
        : QAccessibleWidget(div, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins over the title. At rate 0.374 the description is
        // lround(37.4) = 37 followed by the locale's percent sign; at rate 0 it falls through to
        // the base text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return div()->title();
        // The ring's fill, for a listener who cannot see it.
        if (t == QAccessible::Description && div()->rate() > 0.0)
            return QLocale().toString(std::lround(div()->rate() * 100.0)) + QLocale().percent();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action comes first and is offered only while the button is enabled.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // What Space does: the press starts or stops the work, the release
        // lets the button go.
        if (widget()->isEnabled() && !div()->isClicking()) {
            // A button already held down by mouse or key is left alone, so press() is not run a
            // second time before its release.
            div()->press();
            div()->release();
        }
    }

private:
    RoundButton *div() const { return static_cast<RoundButton *>(widget()); }
};

} // namespace

namespace RoundButtonAccessible {

void install()
{
    AccessibleClasses::readThrough(RoundButton::staticMetaObject.className(), [](QObject *object) -> QAccessibleInterface * {
        // Objects that are not widgets get no interface. The static_cast relies on the class name
        // matching a RoundButton.
        return object->isWidgetType() ? new RoundButtonAccessibleInterface(static_cast<RoundButton *>(object)) : nullptr;
    });
}

} // namespace RoundButtonAccessible

} // namespace tarnwick
