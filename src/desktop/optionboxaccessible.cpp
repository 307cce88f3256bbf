#include "optionboxaccessible.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// A caption as it reads: a single '&' marks the mnemonic, "&&" shows one '&'.
QString withoutMnemonic(const QString &text)
{
    QString read;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        read += text[i];
    }
    return read;
}

// A check box as Qt's own interface presents it, but named by its caption
// alone: a box with no caption has no name.
class OptionBoxAccessible : public QAccessibleWidget {
public:
    explicit OptionBoxAccessible(QCheckBox *box)
        : QAccessibleWidget(box, QAccessible::CheckBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return box()->accessibleName().isEmpty() ? withoutMnemonic(box()->text())
                                                     : box()->accessibleName();
        case QAccessible::Accelerator:
            return QKeySequence::mnemonic(box()->text()).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = box()->checkState() == Qt::Checked;
        state.checkStateMixed = box()->checkState() == Qt::PartiallyChecked;
        state.pressed = box()->isDown();
        return state;
    }

    // Where a click ticks the box, its mark and caption: a screen reader
    // clicking the middle of the box's whole width would miss a short caption.
    QRect rect() const override
    {
        if (!box()->isVisible())
            return {};
        QStyleOptionButton option;
        option.initFrom(box());
        option.text = box()->text();
        option.icon = box()->icon();
        option.iconSize = box()->iconSize();
        return box()->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box())
            .translated(box()->mapToGlobal(QPoint(0, 0)));
    }

    // A hidden box takes no tick, as from the keyboard.
    QStringList actionNames() const override
    {
        if (!canTick())
            return {};
        return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (!canTick())
            return;
        if (name == toggleAction() || name == pressAction())
            box()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QCheckBox *box() const { return static_cast<QCheckBox *>(widget()); }
    bool canTick() const { return box()->isEnabled() && !box()->isHidden(); }
};

// Qt owns what this returns and deletes it with its box.
QAccessibleInterface *optionBoxFactory(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<QCheckBox *>(object))
        return new OptionBoxAccessible(box);
    return nullptr;
}

} // namespace

void InstallOptionBoxAccessible()
{
    // The factory installed last is asked first, before Qt's own.
    QAccessible::installFactory(optionBoxFactory);
}
