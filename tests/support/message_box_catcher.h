#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the message boxes a window shows during a test and records their
// texts. While it lives, every modal QMessageBox that appears is closed with
// `answer` (Yes for questions by default, else the box's default button).
class MessageBoxCatcher : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Yes);
    ~MessageBoxCatcher() override;

    QStringList texts;   // every box's text, in order
    QStringList titles;  // every box's caption
    void setAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }

private:
    void poll();
    QTimer timer_;
    QMessageBox::StandardButton answer_;
};
