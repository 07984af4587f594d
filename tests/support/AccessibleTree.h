// What a screen reader finds in a window: the accessible tree that Qt serves to the
// platform's accessibility bus, walked from a widget down as a reader walks it.
#pragma once

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace testsupport {

struct AccessibleNode {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;   // the Value text, where the interface has one
    QVariant number; // the value interface's current value, where there is one
    QAccessible::State state;
    QRect rect;          // on the screen
    int depth = 0;       // 0 for the widget the walk started from
    bool linked = false; // the node names its parent and its own index as the walk found them
};

// Every node under `root`, parents before their children, each reached through child() only.
inline QList<AccessibleNode> accessibleTree(QObject* root) {
    QList<AccessibleNode> nodes;
    const std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                                     int depth) {
        AccessibleNode seen;
        seen.role = node->role();
        seen.name = node->text(QAccessible::Name);
        seen.value = node->text(QAccessible::Value);
        if (QAccessibleValueInterface* value = node->valueInterface()) {
            seen.number = value->currentValue();
        }
        seen.state = node->state();
        seen.rect = node->rect();
        seen.depth = depth;
        seen.linked = true;
        nodes.append(seen);
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            if (child == nullptr || !child->isValid()) {
                continue;
            }
            // A reader climbs back through parent() and places a node by indexOfChild().
            const bool linked = child->parent() == node && node->indexOfChild(child) == index;
            const qsizetype at = nodes.size();
            walk(child, depth + 1);
            nodes[at].linked = linked;
        }
    };
    if (QAccessibleInterface* top = QAccessible::queryAccessibleInterface(root)) {
        walk(top, 0);
    }
    return nodes;
}

// The names of every node under `root` that has one.
inline QStringList accessibleNames(QObject* root) {
    QStringList names;
    for (const AccessibleNode& node : accessibleTree(root)) {
        if (!node.name.isEmpty()) {
            names.append(node.name);
        }
    }
    return names;
}

} // namespace testsupport
