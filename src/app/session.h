#pragma once

#include <QSet>
#include <QString>

// The operator session of the process: who is working now, and which rights
// have been granted by the logins so far (rights only ever add).
class Session {
public:
    const QString &operatorName() const { return operatorName_; }
    void setOperatorName(const QString &name) { operatorName_ = name; }

    bool hasRight(const QString &right) const { return rights_.contains(right.toUpper()); }
    void grant(const QString &right) { rights_.insert(right.toUpper()); }
    const QSet<QString> &rights() const { return rights_; }

private:
    QString operatorName_;
    QSet<QString> rights_;
};
