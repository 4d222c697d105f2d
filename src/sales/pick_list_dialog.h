#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;

// The short list offered when several catalogue entries share the typed
// initials: the first is preselected, so Enter takes it as if only one had
// been found; the arrows move, a double click or Enter takes, Esc cancels.
class PickListDialog : public QDialog {
    Q_OBJECT
public:
    PickListDialog(const QString &title, const QStringList &choices, QWidget *parent = nullptr);

    QListWidget *list() const { return list_; }

    // The index chosen, or nullopt when cancelled.
    static std::optional<int> choose(QWidget *parent, const QString &title, const QStringList &choices);

private:
    QListWidget *list_ = nullptr;
};
