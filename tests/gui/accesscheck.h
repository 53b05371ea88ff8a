// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader meets in a window, through QAccessible as it asks:
// every control a person can act on must have a name, and a menu exposes
// only the items it shows, named without their shortcut text.
#pragma once

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace accesscheck {

inline bool Interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Table:
    case QAccessible::Tree:
    // A window's own drawing surface takes clicks (the CD-i display).
    case QAccessible::Client:
        return true;
    default:
        return false;
    }
}

inline QString Describe(QAccessibleInterface* i) {
    QString what = QStringLiteral("role %1").arg(int(i->role()));
    if (QObject* o = i->object()) {
        what += QLatin1Char(' ') + QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty()) what += QLatin1Char(' ') + o->objectName();
        if (QObject* p = o->parent())
            what += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
        if (auto* w = qobject_cast<QWidget*>(o)) {
            const QRect r = w->geometry();
            what += QStringLiteral(" at %1,%2 %3x%4")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height());
            if (!w->toolTip().isEmpty()) what += QStringLiteral(" tip \"%1\"").arg(w->toolTip());
        }
    }
    return what;
}

// The interactive controls under i, shown ones only, that have no name.
inline void Unnamed(QAccessibleInterface* i, QStringList* out, int depth = 0) {
    if (!i || !i->isValid() || depth > 64 || i->state().invisible) return;
    // A scroll area's viewport is part of the area, which is named itself.
    const bool viewport = i->object() && i->object()->objectName() == "qt_scrollarea_viewport";
    if (Interactive(i->role()) && !viewport && i->text(QAccessible::Name).trimmed().isEmpty())
        out->push_back(Describe(i));
    for (int c = 0; c < i->childCount(); ++c)
        Unnamed(i->child(c), out, depth + 1);
}

// Faults of the menus of a window: a hidden item a reader still lists, an
// item without a name, a name with the shortcut's text in it.
inline void MenuFaults(QWidget* window, QStringList* out) {
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
        if (!m) continue;
        for (int c = 0; c < m->childCount(); ++c) {
            QAccessibleInterface* item = m->child(c);
            if (!item || item->role() == QAccessible::Separator) continue;
            const QString name = item->text(QAccessible::Name);
            const QString where = menu->title() + QStringLiteral(": \"") + name + '"';
            // A closed menu's items all read as invisible: the action tells.
            auto* action = qobject_cast<QAction*>(item->object());
            if (action && !action->isVisible())
                out->push_back(where + QStringLiteral(" is hidden but listed"));
            else if (name.trimmed().isEmpty())
                out->push_back(where + QStringLiteral(" has no name"));
            else if (name.contains(QLatin1Char('\t')))
                out->push_back(where + QStringLiteral(" has the shortcut in its name"));
        }
    }
}

// Every fault of a window: its controls, then its menus.
inline QStringList Faults(QWidget* window) {
    QStringList out;
    Unnamed(QAccessible::queryAccessibleInterface(window), &out);
    MenuFaults(window, &out);
    return out;
}

} // namespace accesscheck
